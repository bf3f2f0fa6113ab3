// Whether a measured anchor plays at its name, and the next handicap to try when not.
import { scoreToElo } from '../../match/lib/stats.js';

// A doubling of the node budget is worth about this much where the tries so far do not say.
const DEFAULT_ELO_PER_DOUBLING = 120;
// Slopes outside these bounds are noise of a few games, not the engine.
const SLOPE_BOUNDS = [30, 400];
// The most one try moves the budget, in doublings.
const MAX_STEP = 2;
// The smallest budget: below it the search hardly sees a move ahead.
export const MIN_NODES = 16;

// result: { interval: { elo, low, high }, expected } with the figures from the engine's side.
// It holds when its figure lies within `band` of the expected one and its 95% interval holds
// the expected one.
export function verdict({ interval, expected }, band) {
    if (!interval) return { holds: false, text: 'no games' };
    const off = interval.elo - expected;
    if (Math.abs(off) > band) {
        return { holds: false, text: `${Math.round(off)} off, outside ±${band}` };
    }
    if (!(interval.low <= expected && expected <= interval.high)) {
        return { holds: false, text: 'the interval misses the expected figure' };
    }
    return { holds: true, text: `within ±${band}` };
}

// How many Elo still separate a try from its name (positive: too strong). A score of 0 or 1
// is read as half a game better or worse, so a sweep still gives a finite step.
function missing({ wins, draws, losses, expected }) {
    const games = wins + draws + losses;
    const points = Math.min(Math.max(wins + draws / 2, 0.5), games - 0.5);
    return scoreToElo(points / games) - expected;
}

// tries: the measurements of one anchor so far, oldest first, each with its anchor. The next
// budget steps by the missing Elo over the slope of the last two tries (or the default slope),
// in log space; the depth moves with it, a ply a doubling, so that it never caps what the
// budget would search. The noise stays.
export function nextHandicap(tries) {
    const last = tries[tries.length - 1];
    let slope = DEFAULT_ELO_PER_DOUBLING;
    if (tries.length >= 2) {
        const before = tries[tries.length - 2];
        const doublings = Math.log2(last.anchor.nodes / before.anchor.nodes);
        const gained = missing(last) - missing(before);
        if (doublings !== 0) {
            const measured = gained / doublings;
            if (measured >= SLOPE_BOUNDS[0] && measured <= SLOPE_BOUNDS[1]) slope = measured;
        }
    }
    const step = Math.max(-MAX_STEP, Math.min(MAX_STEP, -missing(last) / slope));
    const nodes = Math.max(MIN_NODES, Math.round(last.anchor.nodes * 2 ** step));
    const depth = Math.max(1, last.anchor.depth + Math.round(Math.log2(nodes / last.anchor.nodes)));
    return { ...last.anchor, nodes, depth };
}
