// The match statistics against figures worked out independently: the Elo interval by hand
// from the normal approximation, the SPRT's log-likelihood ratios by a direct numerical
// maximisation of the trinomial likelihood (a one-parameter search, no Lagrange multiplier).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
    eloInterval,
    eloToScore,
    formatElo,
    pentanomial,
    scoreToElo,
    sprtBounds,
    sprtLlr,
    sprtLlrApproximate,
    sprtState,
    trinomial,
} from '../lib/stats.js';

const close = (actual, expected, tolerance, what) =>
    assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} vs ${expected}`);

test('logistic Elo and expected score are inverse, with 0% and 100% at the infinities', () => {
    close(eloToScore(0), 0.5, 1e-12, 'even');
    close(eloToScore(400), 10 / 11, 1e-12, '+400');
    for (const elo of [-700, -35.5, 0, 5, 191]) close(scoreToElo(eloToScore(elo)), elo, 1e-9, elo);
    assert.equal(scoreToElo(0), -Infinity);
    assert.equal(scoreToElo(1), Infinity);
});

test('the Elo interval: normal approximation, and the rule of three when all results agree', () => {
    // 60 wins, 20 draws, 20 losses: score 0.7, variance per game 0.16, standard error 0.04.
    const games = eloInterval(trinomial({ wins: 60, draws: 20, losses: 20 }));
    close(games.elo, 147.1907, 1e-3, 'elo');
    close(games.low, scoreToElo(0.7 - 1.959964 * 0.04), 1e-3, 'low');
    close(games.high, scoreToElo(0.7 + 1.959964 * 0.04), 1e-3, 'high');
    assert.equal(formatElo(games), '+147.2 ± 66.0');

    // 50 pairs 5/10/20/10/5: mean 0.5, variance per pair 0.075.
    const pairs = eloInterval(pentanomial([5, 10, 20, 10, 5]));
    close(pairs.high, scoreToElo(0.5 + 1.959964 * Math.sqrt(0.075 / 50)), 1e-3, 'pairs high');
    close(pairs.low, -pairs.high, 1e-9, 'symmetric');

    // Ten draws: other results up to a share of 1 - 0.025^(1/10) stay possible.
    const share = 1 - 0.025 ** 0.1;
    const draws = eloInterval(trinomial({ wins: 0, draws: 10, losses: 0 }));
    close(draws.high, scoreToElo(0.5 + share / 2), 1e-9, 'draws high');
    assert.equal(formatElo(draws), '+0.0 ± 110.8');

    // Ten losses: no lower end.
    const losses = eloInterval(trinomial({ wins: 0, draws: 0, losses: 10 }));
    assert.equal(losses.low, -Infinity);
    close(losses.high, scoreToElo(share), 1e-9, 'losses high');
    assert.equal(formatElo(losses), `-inf (below ${scoreToElo(share).toFixed(1)})`);

    // One win in ten: the interval reaches below a zero score.
    assert.match(
        formatElo(eloInterval(trinomial({ wins: 1, draws: 0, losses: 9 }))),
        /^-381\.7 \(below -?\d/,
    );
    assert.equal(eloInterval(trinomial({ wins: 0, draws: 0, losses: 0 })), null);
    assert.equal(formatElo(null), 'n/a');
});

test('SPRT bounds and log-likelihood ratios', () => {
    const { lower, upper } = sprtBounds(0.05, 0.05);
    close(upper, Math.log(19), 1e-12, 'upper');
    close(lower, -Math.log(19), 1e-12, 'lower');
    const uneven = sprtBounds(0.1, 0.05);
    close(uneven.upper, Math.log(0.95 / 0.1), 1e-12, 'upper with alpha 0.1');
    close(uneven.lower, Math.log(0.05 / 0.9), 1e-12, 'lower with beta 0.05');

    // Wins, draws, losses -> LLR of elo1 = 5 against elo0 = 0, by direct maximisation.
    const known = [
        [[120, 200, 100], 0.466690121061788],
        [[30, 40, 50], -0.4499570313464858],
        [[55, 10, 35], 0.3083519992010082],
    ];
    for (const [[wins, draws, losses], llr] of known) {
        close(
            sprtLlr(trinomial({ wins, draws, losses }), 0, 5),
            llr,
            1e-9,
            `${wins}/${draws}/${losses}`,
        );
        // Pairs scoring only 0, 1 and 2 half-points are the same three outcomes (up to the
        // thousandth of a game given to each empty class).
        const pairs = pentanomial([losses, 0, draws, 0, wins]);
        close(sprtLlr(pairs, 0, 5), llr, 1e-3, `pairs ${wins}/${draws}/${losses}`);
    }
    // The normal approximation agrees closely on a long match, and the ratio grows with it.
    const counts = [200, 1000, 3000, 1500, 300];
    const exact = sprtLlr(pentanomial(counts), 0, 5);
    close(exact, sprtLlrApproximate(pentanomial(counts), 0, 5), 0.03 * Math.abs(exact), 'approx');
    close(sprtLlr(pentanomial(counts.map((n) => n / 100)), 0, 5), exact / 100, 1e-3, 'scale');
    assert.equal(sprtLlr(pentanomial([0, 0, 0, 0, 0]), 0, 5), 0);
});

test('the SPRT decides when the ratio leaves its bounds', () => {
    const settings = { elo0: 0, elo1: 5, alpha: 0.05, beta: 0.05 };
    assert.equal(sprtState(pentanomial([200, 1000, 3000, 1500, 300]), settings).decision, 'H1');
    assert.equal(sprtState(pentanomial([300, 1500, 3000, 1000, 200]), settings).decision, 'H0');
    assert.equal(sprtState(pentanomial([2, 10, 30, 15, 3]), settings).decision, null);
});
