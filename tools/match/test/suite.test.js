// Reading the records of a test suite: its best and avoided moves turned into coordinates; the
// limit of each search, a time or a number of nodes, as the engine is given it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { parseRecord } from '../suite.js';
import { epdFile, fake, here, readIfThere, tempDir } from './helpers.js';

test('suite records: several best moves, checks, promotions, avoided moves and the id', () => {
    const cases = [
        [
            '1k6/5RP1/1P6/1K6/6r1/8/8/8 w - - bm Ka5 Kc5 b7; id "WAC.041";',
            { id: 'WAC.041', best: ['b5a5', 'b5c5', 'b6b7'], avoid: [] },
        ],
        [
            '2b3k1/4rrpp/p2p4/2pP2RQ/1pP1Pp1N/1P3P1P/1q6/6RK w - - bm Qxh7+; id "WAC.049";',
            { id: 'WAC.049', best: ['h5h7'], avoid: [] },
        ],
        ['8/P6k/8/8/8/8/8/K7 w - - bm a8=Q; id "promo";', { id: 'promo', best: ['a7a8q'], avoid: [] }],
        [
            'k7/8/1K6/8/8/8/8/7R w - - am Rh7; id "avoid";',
            { id: 'avoid', best: [], avoid: ['h1h7'] },
        ],
    ];
    for (const [line, expected] of cases) {
        const { id, best, avoid } = parseRecord(line);
        assert.deepEqual({ id, best, avoid }, expected, line);
    }
});

test('suite records: a line of fewer than four fields is no record', () => {
    assert.equal(parseRecord('8/8/8 w'), undefined);
});

// Runs the suite runner on the fake engine, which plays its first legal move.
function runSuite(suite, extra, env = {}) {
    const runner = path.join(here, '..', 'suite.js');
    return spawnSync('node', [runner, '--engine', fake('fine'), '--suite', suite, ...extra], {
        encoding: 'utf8',
        env: { ...process.env, ...env },
        timeout: 30000,
    });
}

test('suite runs: each position searched to the limit asked for, named in the total', () => {
    const suite = epdFile([
        'k7/8/1K6/8/8/8/8/7R w - - am Rh7; id "one";',
        '8/P6k/8/8/8/8/8/K7 w - - bm a8=Q; id "two";',
    ]);
    const cases = [
        [[], 'go movetime 500', 'at 500 ms'],
        [['--movetime', '120'], 'go movetime 120', 'at 120 ms'],
        [['--nodes', '25000'], 'go nodes 25000', 'at 25000 nodes'],
    ];
    for (const [extra, command, total] of cases) {
        const transcript = path.join(tempDir('suite-test-'), 'transcript.txt');
        const run = runSuite(suite, extra, { FAKE_TRANSCRIPT: transcript });
        assert.equal(run.status, 0, run.stderr);
        const goes = readIfThere(transcript)
            .split('\n')
            .filter((line) => line.startsWith('go'));
        assert.deepEqual(goes, [command, command], extra.join(' '));
        assert.match(run.stdout, new RegExp(`^solved \\d of 2 ${total}$`, 'm'), extra.join(' '));
    }
});

test('suite runs: a negative node count is a usage error', () => {
    const suite = epdFile(['8/P6k/8/8/8/8/8/K7 w - - bm a8=Q; id "two";']);
    const run = runSuite(suite, ['--nodes', '-5']);
    assert.equal(run.status, 2);
    assert.match(run.stderr, /bad number/);
});
