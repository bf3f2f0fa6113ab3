// Reading the records of a test suite: its best and avoided moves turned into coordinates.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseRecord } from '../suite.js';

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
