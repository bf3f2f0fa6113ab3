// Reading EPD openings and planning the games: which opening each game gets and who is White.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { epdToFen, gamePlan, readOpenings, shuffled } from '../lib/openings.js';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR';

function epdFile(text) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'openings-'));
    const file = path.join(dir, 'book.epd');
    fs.writeFileSync(file, text);
    return file;
}

test('EPD lines become FENs: counters from hmvc/fmvn, a full FEN as it is', () => {
    const cases = [
        [`${START} w KQkq -`, `${START} w KQkq - 0 1`],
        [`${START} w KQkq - hmvc 3; fmvn 12; id "x";`, `${START} w KQkq - 3 12`],
        [`${START} b Kq - 5 20`, `${START} b Kq - 5 20`],
        ['4k3/8/8/3pP3/8/8/8/4K3 w - d6 bm exd6;', '4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1'],
    ];
    for (const [line, fen] of cases) assert.equal(epdToFen(line), fen);
    assert.throws(() => epdToFen(`${START} w`), /needs placement, side, castling/);
    assert.throws(() => epdToFen('8/8/8/8/8/8/8/8 w - -'));
});

test('an EPD file: comments and blank lines skipped, positions numbered, faults located', () => {
    const file = epdFile(`# two openings\n\n${START} w KQkq -\n${START} b KQkq -\n`);
    assert.deepEqual(readOpenings(file), [
        { fen: `${START} w KQkq - 0 1`, number: 1, line: 3 },
        { fen: `${START} b KQkq - 0 1`, number: 2, line: 4 },
    ]);
    assert.throws(() => readOpenings(epdFile(`${START} w KQkq -\nnonsense\n`)), /book\.epd:2: /);
    assert.throws(() => readOpenings(epdFile('# nothing\n')), /no positions/);
});

test('each opening is played twice with colours swapped, cycling through the list', () => {
    const openings = ['a', 'b', 'c'].map((fen, i) => ({ fen, number: i + 1 }));
    const plans = Array.from({ length: 8 }, (_, i) => gamePlan(i, openings));
    assert.deepEqual(
        plans.map((p) => `${p.pair}:${p.opening.fen}:${p.engine1White ? 'w' : 'b'}`),
        ['0:a:w', '0:a:b', '1:b:w', '1:b:b', '2:c:w', '2:c:b', '3:a:w', '3:a:b'],
    );
    assert.deepEqual(gamePlan(3, null), { pair: 1, opening: null, engine1White: false });
});

test('a shuffled order is a permutation fixed by its seed', () => {
    const openings = Array.from({ length: 50 }, (_, i) => ({ number: i + 1 }));
    const one = shuffled(openings, 7).map((o) => o.number);
    assert.deepEqual(
        shuffled(openings, 7).map((o) => o.number),
        one,
    );
    assert.notDeepEqual(
        shuffled(openings, 8).map((o) => o.number),
        one,
    );
    assert.notDeepEqual(
        one,
        openings.map((o) => o.number),
    );
    assert.deepEqual(
        [...one].sort((a, b) => a - b),
        openings.map((o) => o.number),
    );
});
