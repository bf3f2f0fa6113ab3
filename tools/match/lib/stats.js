// Match statistics in the logistic Elo model: the expected score of a player who is D Elo
// stronger is 1 / (1 + 10^(-D/400)).
//
// The Elo estimate comes from the mean score with a 95% interval from its normal
// approximation; the variance is that of the results seen (per game: win, draw, loss; per game
// pair: the five sums 0, 1/2, 1, 3/2, 2 of a pair that shares an opening). Pairs cancel most of
// what an unbalanced opening does to both games, so their interval is the truer one.
//
// The sequential test is a generalised SPRT: for each hypothesis elo0 and elo1 it takes the
// most likely distribution of the observed outcomes whose mean is that hypothesis's score, and
// the log-likelihood ratio of the two (the method of fishtest's "LLR_logistic").

const Z95 = 1.959963984540054;

export function eloToScore(elo) {
    return 1 / (1 + 10 ** (-elo / 400));
}

export function scoreToElo(score) {
    if (score <= 0) return -Infinity;
    if (score >= 1) return Infinity;
    return -400 * Math.log10(1 / score - 1);
}

// { values, counts } of outcomes: a game scores 1, 1/2 or 0; a pair scores its mean.
export function trinomial({ wins, draws, losses }) {
    return { values: [0, 0.5, 1], counts: [losses, draws, wins] };
}

// pairs: counts of pairs with 0, 1, 2, 3 or 4 half-points over both games.
export function pentanomial(pairs) {
    return { values: [0, 0.25, 0.5, 0.75, 1], counts: pairs };
}

function moments({ values, counts }) {
    const n = counts.reduce((sum, count) => sum + count, 0);
    if (n === 0) return { n, mean: NaN, variance: NaN };
    const mean = values.reduce((sum, value, i) => sum + value * counts[i], 0) / n;
    const variance = values.reduce((sum, value, i) => sum + counts[i] * (value - mean) ** 2, 0) / n;
    return { n, mean, variance };
}

// { score, elo, low, high, units } with the 95% interval [low, high] in Elo. When every
// outcome so far was the same (all lost, all drawn), there is no variance to work with; the
// interval then allows a share e = 1 - 0.025^(1/n) of other outcomes, the largest share that
// n tries in a row miss with a chance above 2.5% ("the rule of three", done exactly).
export function eloInterval(outcomes) {
    const { n, mean, variance } = moments(outcomes);
    if (n === 0) return null;
    const result = { score: mean, elo: scoreToElo(mean), units: n };
    let low;
    let high;
    if (variance === 0) {
        const share = 1 - 0.025 ** (1 / n);
        const bottom = Math.min(...outcomes.values);
        const top = Math.max(...outcomes.values);
        low = mean - share * (mean - bottom);
        high = mean + share * (top - mean);
    } else {
        const halfWidth = Z95 * Math.sqrt(variance / n);
        low = mean - halfWidth;
        high = mean + halfWidth;
    }
    result.low = scoreToElo(low);
    result.high = scoreToElo(high);
    return result;
}

// "+12.3 ± 45.6" (half the 95% interval), or where it lies when one end is open:
// "-inf (below -190.2)".
export function formatElo(interval) {
    if (!interval) return 'n/a';
    const number = (elo) => {
        if (elo === Infinity) return '+inf';
        if (elo === -Infinity) return '-inf';
        return `${elo >= 0 ? '+' : ''}${elo.toFixed(1)}`;
    };
    const { elo, low, high } = interval;
    if (Number.isFinite(low) && Number.isFinite(high)) {
        return `${number(elo)} ± ${((high - low) / 2).toFixed(1)}`;
    }
    if (!Number.isFinite(low) && !Number.isFinite(high)) return `${number(elo)} (any)`;
    if (!Number.isFinite(low)) return `${number(elo)} (below ${number(high)})`;
    return `${number(elo)} (above ${number(low)})`;
}

export function sprtBounds(alpha, beta) {
    return { lower: Math.log(beta / (1 - alpha)), upper: Math.log((1 - beta) / alpha) };
}

// Empty outcome classes would make the most likely distribution degenerate (a single win
// and nothing else "proves" any Elo); a thousandth of a game in each keeps it finite.
const REGULARISE = 1e-3;

// The Lagrange multiplier theta of the most likely distribution with mean s:
// p_i = phat_i / (1 + theta (a_i - s)), found where sum phat_i (a_i - s) / (1 + theta (a_i - s))
// is zero. That sum falls as theta grows, so bisection finds it.
function multiplier(values, frequencies, s) {
    const spread = (theta) =>
        values.reduce((sum, a, i) => sum + (frequencies[i] * (a - s)) / (1 + theta * (a - s)), 0);
    const top = Math.max(...values);
    const bottom = Math.min(...values);
    let low = -1 / (top - s);
    let high = 1 / (s - bottom);
    for (let i = 0; i < 200; i++) {
        const middle = (low + high) / 2;
        if (spread(middle) > 0) low = middle;
        else high = middle;
    }
    return (low + high) / 2;
}

// The log-likelihood ratio of elo1 against elo0 given the outcomes, or 0 before any.
export function sprtLlr(outcomes, elo0, elo1) {
    const counts = outcomes.counts.map((count) => Math.max(count, REGULARISE));
    const n = counts.reduce((sum, count) => sum + count, 0);
    if (outcomes.counts.every((count) => count === 0)) return 0;
    const frequencies = counts.map((count) => count / n);
    const { values } = outcomes;
    const s0 = eloToScore(elo0);
    const s1 = eloToScore(elo1);
    const theta0 = multiplier(values, frequencies, s0);
    const theta1 = multiplier(values, frequencies, s1);
    const perUnit = values.reduce(
        (sum, a, i) =>
            sum +
            frequencies[i] * (Math.log(1 + theta0 * (a - s0)) - Math.log(1 + theta1 * (a - s1))),
        0,
    );
    return n * perUnit;
}

// The usual normal approximation of the same ratio, for comparison:
// n (s1 - s0) (2 mean - s0 - s1) / (2 variance).
export function sprtLlrApproximate(outcomes, elo0, elo1) {
    const { n, mean, variance } = moments(outcomes);
    if (n === 0 || variance === 0) return 0;
    const s0 = eloToScore(elo0);
    const s1 = eloToScore(elo1);
    return (n * (s1 - s0) * (2 * mean - s0 - s1)) / (2 * variance);
}

// One step of the test: { llr, lower, upper, decision } with decision 'H0', 'H1' or null.
export function sprtState(outcomes, { elo0, elo1, alpha, beta }) {
    const { lower, upper } = sprtBounds(alpha, beta);
    const llr = sprtLlr(outcomes, elo0, elo1);
    let decision = null;
    if (llr >= upper) decision = 'H1';
    else if (llr <= lower) decision = 'H0';
    return { llr, lower, upper, decision };
}
