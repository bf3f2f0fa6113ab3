// Runs match.js against the fake engine: every way an engine can lose a game must show up in
// the summary and the PGN, and no engine process may outlive the runner.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const runner = path.join(here, '..', 'match.js');
const fake = (...args) => `node ${path.join(here, 'fake-engine.js')} ${args.join(' ')}`;

function runMatch(engine1, engine2, extra = [], env = {}) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'match-test-'));
    const pgnFile = path.join(dir, 'games.pgn');
    const run = spawnSync(
        'node',
        [runner, '--engine1', engine1, '--engine2', engine2, '--pgn', pgnFile, ...extra],
        { encoding: 'utf8', env: { ...process.env, ...env }, timeout: 30000 },
    );
    const pgn = fs.existsSync(pgnFile) ? fs.readFileSync(pgnFile, 'utf8') : '';
    return { ...run, pgn, dir };
}

function isAlive(pid) {
    try {
        process.kill(pid, 0);
        return true;
    } catch {
        return false;
    }
}

test('clean games end by the rules or the move cap, with a PGN for each', () => {
    const run = runMatch(fake('fine'), fake('fine'), [
        '--games',
        '2',
        '--max-moves',
        '6',
        '--tc',
        '5+0.1',
    ]);
    assert.equal(run.status, 0, run.stderr);
    assert.match(
        run.stdout,
        /Game 1\/2: Fake #1 \(engine1\) - Fake #2 \(engine2\) 1\/2-1\/2 draw by the move cap/,
    );
    assert.match(run.stdout, /Game 2\/2: Fake #2 \(engine2\) - Fake #1 \(engine1\)/);
    assert.match(run.stdout, /Forfeits by engine1: 0\nForfeits by engine2: 0/);
    assert.equal(run.pgn.match(/\[Termination "adjudication"\]/g).length, 2);
    assert.match(run.pgn, /\[TimeControl "5\+0.1"\]/);
    assert.match(run.pgn, /^1\. a3 \{\+0\.12\/1 \d\.\d{3}s\} Nc6/m);
    // The PGN must read back: same moves, same final comment.
    for (const game of run.pgn.split(/\n\n(?=\[Event)/)) {
        const board = new Chess();
        board.loadPgn(game);
        assert.equal(board.history().length, 12);
        assert.match(
            board.getComment(),
            /^\+0\.12\/1 \d\.\d{3}s, draw by the move cap of 6 moves$/,
        );
    }
});

test('each kind of fault forfeits the game with its reason', async (t) => {
    const cases = [
        ['illegal', ['illegal', '2'], /0-1 White forfeits: illegal move e1e8/, 'rules infraction'],
        [
            'null move',
            ['null', '1'],
            /0-1 White forfeits: bestmove 0000 while legal moves exist/,
            'rules infraction',
        ],
        [
            'unparseable',
            ['garbage', '1'],
            /White forfeits: unparseable move "xyz"/,
            'rules infraction',
        ],
        [
            'bare bestmove',
            ['bare', '1'],
            /White forfeits: bestmove without a move/,
            'rules infraction',
        ],
        ['crash', ['crash', '3'], /White forfeits: engine exited with code 3/, 'abandoned'],
        [
            'slow',
            ['slow', '2', '700'],
            /White forfeits: out of time, no bestmove within \d+ ms \(\d+ ms left \+ 25 ms grace\)/,
            'time forfeit',
        ],
        [
            'hang',
            ['hang', '1'],
            /White forfeits: out of time, no bestmove within 525 ms \(500 ms left \+ 25 ms grace\)/,
            'time forfeit',
        ],
        [
            'no uciok',
            ['silent'],
            /White forfeits: engine sent no uciok within 1000 ms/,
            'abandoned',
        ],
    ];
    for (const [name, args, reason, termination] of cases) {
        await t.test(name, () => {
            const run = runMatch(fake(...args), fake('fine'), [
                '--games',
                '1',
                '--tc',
                '0.5+0',
                '--handshake-ms',
                '1000',
            ]);
            assert.equal(run.status, 1, run.stdout + run.stderr);
            assert.match(run.stdout, reason);
            assert.match(run.stdout, /Forfeits by engine1: 1 \(game 1: /);
            assert.match(run.pgn, new RegExp(`\\[Termination "${termination}"\\]`));
            assert.match(run.pgn, /\[Result "0-1"\]/);
            new Chess().loadPgn(run.pgn);
        });
    }
});

test('a movetime overrun loses, and the engine is restarted for the next game', () => {
    const run = runMatch(fake('slow', '1', '400'), fake('fine'), [
        '--games',
        '3',
        '--movetime',
        '100',
        '--max-moves',
        '3',
    ]);
    assert.equal(run.status, 1);
    assert.match(
        run.stdout,
        /Game 1\/3: .* 0-1 White forfeits: no bestmove within 200 ms \(movetime 100 ms \+ 100 ms allowance\)/,
    );
    // After the restart the fake counts its moves from one again, so it is slow once more.
    assert.match(run.stdout, /Game 2\/3: .* 1-0 Black forfeits: no bestmove within 200 ms/);
    assert.match(run.stdout, /Game 3\/3: .* 0-1 White forfeits/);
});

test('a hung engine that ignores quit and SIGTERM is killed with the process it started', () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'match-pids-'));
    const pidFile = path.join(dir, 'pids');
    const run = runMatch(fake('hang', '1'), fake('fine'), ['--games', '1', '--tc', '0.3+0'], {
        FAKE_PID_FILE: pidFile,
    });
    assert.equal(run.status, 1);
    const pids = fs.readFileSync(pidFile, 'utf8').trim().split('\n').map(Number);
    assert.equal(pids.length, 3, 'hanging engine, its child and the opponent');
    for (const pid of pids) assert.equal(isAlive(pid), false, `process ${pid} still running`);
});

test('usage errors are refused before anything starts', () => {
    const run = runMatch(fake('fine'), fake('fine'), ['--tc', 'soon']);
    assert.equal(run.status, 2);
    assert.match(run.stderr, /--tc "soon" is not like 10\+0.1/);
});
