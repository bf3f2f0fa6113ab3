// The PV checker: every move of a PV must be legal after the ones before it. UCI PVs are read
// strictly; XBoard PVs in the notations real engines use (those below are taken from
// Fairy-Max, Sjeng, Phalanx, HoiChess and KorVALEN output).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PvTally, checkPv, describePvFault, xboardPvWords } from '../lib/pv-check.js';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
// White's queen takes on h8 with check; Black's knight then ignores it.
const CHECKED = 'r2qk2r/pb2bppp/1pn1p3/3n4/8/1P4P1/PQ2PPBP/RNB1NRK1 w kq - 0 8';
const PROMOTING = '8/8/4k1p1/7p/2p4P/4p1P1/5r2/3K4 b - - 1 47';

// [protocol, fen, pv, status, index of the first bad move]
const CASES = [
    ['uci', START, 'e2e4 e7e5 g1f3 b8c6 f1b5', 'legal'],
    ['uci', CHECKED, 'b2g7 c6d4 g7h8 d4b3', 'illegal', 3],
    ['uci', CHECKED, 'b2g7 c6d4 g7h8 e7f8', 'legal'],
    ['uci', START, 'e2e4 e7e5 e1g1', 'illegal', 2],
    ['uci', PROMOTING, 'c4c3 g3g4 f2d2 d1e1 c3c2 g4h5 c2c1q', 'legal'],
    ['uci', PROMOTING, 'c4c3 g3g4 f2d2 d1e1 c3c2 g4h5 c2c1', 'illegal', 6],
    ['uci', START, 'e2e4 e7e5q', 'illegal', 1],
    ['uci', START, 'e2e4 Nf6', 'illegal', 1],
    ['uci', START, 'e2e4 0000', 'illegal', 1],
    // Fairy-Max: coordinates, a promotion without its letter.
    ['xboard', PROMOTING, 'c4c3 g3g4 f2d2 d1e1 c3c2 g4h5 c2c1', 'legal'],
    // Sjeng: SAN with a fail-high mark.
    ['xboard', START, 'Nf3 !', 'legal'],
    ['xboard', START, 'e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O', 'legal'],
    // Phalanx: long algebraic; a book line in brackets; a stale move at the end.
    ['xboard', START, 'Ng1-f3 Nb8-c6 e2-e4 e7-e5 Bf1-b5 Ng8-f6 O-O Nf6xe4', 'legal'],
    ['xboard', START, '(e2-e4 , book2)', 'legal'],
    ['xboard', START, 'e2-e4 e7-e5 Qd1-h5 Qd1xd7', 'illegal', 3],
    // HoiChess: move numbers and fail marks.
    ['xboard', START, '1. e4 e5 2. Nf3 (+) Nc6 3. Bb5', 'legal'],
    ['xboard', START.replace(' w ', ' b '), '1... e5 2. e4', 'legal'],
    ['xboard', START, '1. e4 e5 2. Ke3', 'illegal', 2],
    ['xboard', START, 'e4 -- Nf3', 'illegal', 1],
    ['xboard', START, 'e4 e5 perhaps', 'unreadable', 2],
];

test('each PV is played out from its position', async (t) => {
    for (const [protocol, fen, pv, status, index] of CASES) {
        await t.test(`${protocol}: ${pv}`, () => {
            for (const fast of [true, false]) {
                const verdict = checkPv(fen, pv.split(' '), protocol, { fast });
                assert.equal(verdict.status, status, `fast=${fast}`);
                assert.equal(verdict.index, index, `fast=${fast}`);
            }
        });
    }
});

test('XBoard PV words without numbers, marks and remarks', () => {
    const words = '12. Nf3 (+) 12... e5 !? {book} [tb] <HT> 13.Bb5 ...'.split(' ');
    assert.deepEqual(xboardPvWords(words), ['Nf3', 'e5', 'Bb5']);
});

test('the tally counts every PV line, keeps the first few faults and names the move', () => {
    const tally = new PvTally(2, 2);
    const good = 'e2e4 e7e5'.split(' ');
    const bad = 'e2e4 e2e4'.split(' ');
    const shown = tally.add(0, 'uci', START, [good, bad, bad, good]);
    assert.equal(shown.length, 2);
    tally.add(0, 'uci', START, [bad]);
    tally.add(1, 'xboard', START, [['e4', 'perhaps']]);
    assert.deepEqual(
        tally.engines.map(({ received, illegal, unreadable, samples }) => [
            received,
            illegal,
            unreadable,
            samples.length,
        ]),
        [
            [5, 3, 0, 2],
            [1, 0, 1, 1],
        ],
    );
    assert.equal(
        describePvFault(shown[0]),
        `illegal PV in ${START}: "e2e4 e2e4"; move 2 (e2e4) is not legal`,
    );
});
