import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseParameters, readParameters } from '../lib/parameters.js';
import { seededRandom } from '../../match/lib/openings.js';
import { GAMMA, Spsa } from '../lib/spsa.js';

const here = path.dirname(fileURLToPath(import.meta.url));

test('the parameter list is read from the X entries, checked', () => {
    const text = `#define LIST(X) \\
        X(FIRST_MARGIN, 80, 30, 200, 8) \\
        X(SECOND, -3, -10, 0, 0.5)`;
    assert.deepEqual(parseParameters(text), [
        { name: 'FIRST_MARGIN', value: 80, min: 30, max: 200, step: 8 },
        { name: 'SECOND', value: -3, min: -10, max: 0, step: 0.5 },
    ]);
    const faults = [
        ['X(A, 300, 30, 200, 8)', /not within/],
        ['X(A, 80, 30, 200, 0)', /step/],
        ['no entries at all', /no X/],
    ];
    for (const [bad, message] of faults) assert.throws(() => parseParameters(bad), message);
});

test("the engine's own list is readable", () => {
    const parameters = readParameters(
        path.join(here, '../../../src/engine/full/search/search_parameters.h'),
    );
    assert.ok(parameters.some(({ name }) => name === 'REVERSE_FUTILITY_MARGIN'));
    assert.equal(new Set(parameters.map(({ name }) => name)).size, parameters.length);
});

const margin = (over = {}) => ({ name: 'MARGIN', value: 100, min: 0, max: 400, step: 10, ...over });

test('the gains come down to the step and r_end times its square by the last iteration', () => {
    const iterations = 500;
    const spsa = new Spsa([margin()], { iterations, rEnd: 0.002 });
    let last;
    for (let k = 1; k <= iterations; k++) last = spsa.next();
    const [move] = last.moves;
    assert.equal(last.k, iterations);
    assert.ok(Math.abs(move.ck - 10) < 1e-9);
    assert.ok(Math.abs(move.ak - 0.002 * 100) < 1e-9);
    // The first perturbation is the widest.
    const first = new Spsa([margin()], { iterations }).next().moves[0];
    assert.ok(Math.abs(first.ck - 10 * Math.pow(iterations, GAMMA)) < 1e-9);
});

test('the engines get whole values on either side of theta, within the range', () => {
    const spsa = new Spsa([margin({ value: 3, min: 0, max: 400 }), margin({ name: 'B' })], {
        iterations: 100,
        random: seededRandom(5),
    });
    for (let k = 0; k < 50; k++) {
        const { moves } = spsa.next();
        for (const move of moves) {
            assert.ok(Number.isInteger(move.plus) && Number.isInteger(move.minus));
            assert.ok(move.plus >= 0 && move.minus >= 0 && move.plus <= 400);
            assert.equal(Math.sign(move.plus - move.minus) || move.sign, move.sign);
        }
    }
});

test('a result moves every parameter towards the side that scored, by a_k / (2 c_k)', () => {
    const spsa = new Spsa([margin(), margin({ name: 'B' })], { iterations: 100 });
    const perturbation = spsa.next();
    spsa.update(perturbation, 2);
    perturbation.moves.forEach((move, i) => {
        const expected = 100 + (move.ak * 2 * move.sign) / (2 * move.ck);
        assert.ok(Math.abs(spsa.parameters[i].theta - expected) < 1e-9);
    });
    // A drawn pair changes nothing; an update is held within the range.
    const before = spsa.values();
    spsa.update(spsa.next(), 0);
    assert.deepEqual(spsa.values(), before);
    const edge = new Spsa([margin({ value: 399, max: 400 })], { iterations: 10, rEnd: 5 });
    const up = edge.next();
    edge.update(up, 2 * up.moves[0].sign);
    assert.equal(edge.values().MARGIN, 400);
});

// A fake result source: the engine whose values lie nearer the optimum wins the pair, the
// other way round with a small chance, as noisy games would have it.
function fakePair(optimum, random) {
    return ({ moves }) => {
        const distance = (key) =>
            moves.reduce((sum, move) => sum + ((move[key] - optimum[move.name]) / 10) ** 2, 0);
        const better = Math.sign(distance('minus') - distance('plus'));
        return random() < 0.3 ? -better : better;
    };
}

test('the runs converge on the optimum of a fake result source, also out of order', () => {
    const optimum = { MARGIN: 160, B: 60 };
    for (const inFlight of [1, 4]) {
        const random = seededRandom(7);
        const spsa = new Spsa([margin(), margin({ name: 'B' })], {
            iterations: 2000,
            rEnd: 0.05,
            random,
        });
        const result = fakePair(optimum, random);
        const running = [];
        while (spsa.started < spsa.iterations) {
            running.push(spsa.next());
            // Several pairs at once: each finishes with the theta of its start.
            if (running.length === inFlight) {
                const done = running.shift();
                spsa.update(done, result(done));
            }
        }
        for (const done of running) spsa.update(done, result(done));
        const values = spsa.values();
        assert.equal(spsa.finished, 2000);
        assert.ok(Math.abs(values.MARGIN - 160) < 15, `MARGIN ${values.MARGIN}`);
        assert.ok(Math.abs(values.B - 60) < 15, `B ${values.B}`);
    }
});
