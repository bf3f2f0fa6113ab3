// Simultaneous perturbation stochastic approximation over game pairs. Iteration k moves every
// parameter by +c_k or -c_k at random at once, plays the two engines so set against each other
// (a pair: one opening, colours swapped) and moves each parameter by
// a_k * result / (2 c_k) * its sign, where result is the plus engine's points minus the minus
// engine's over the pair (from -2 to 2). The gains follow the usual schedules,
// a_k = a / (A + k)^0.602 and c_k = c / k^0.101, in the units of each parameter: by the last
// iteration c_k has come down to the parameter's step and a_k to r_end * step^2, as in the
// tuning frameworks of the open engines.
export const ALPHA = 0.602;
export const GAMMA = 0.101;

const clamp = (value, min, max) => Math.min(max, Math.max(min, value));

export class Spsa {
    // parameters: [{ name, value, min, max, step }]; iterations: the planned number of pairs
    // (the schedule's N); rEnd: the last learning rate; stability: A as a share of N.
    constructor(parameters, { iterations, rEnd = 0.002, stability = 0.1, random = Math.random }) {
        if (!(iterations >= 1)) throw new Error('iterations must be at least 1');
        this.iterations = iterations;
        this.random = random;
        this.A = stability * iterations;
        this.started = 0;
        this.finished = 0;
        this.parameters = parameters.map((parameter) => {
            const cEnd = parameter.step;
            const aEnd = rEnd * cEnd * cEnd;
            return {
                ...parameter,
                theta: parameter.value,
                a: aEnd * Math.pow(this.A + iterations, ALPHA),
                c: cEnd * Math.pow(iterations, GAMMA),
            };
        });
    }

    // The perturbation of the next iteration: its number k (from 1), the gains and signs of
    // each parameter, and the whole values the two engines play with (within each range).
    next() {
        const k = ++this.started;
        const moves = this.parameters.map((parameter) => {
            const ck = parameter.c / Math.pow(k, GAMMA);
            const ak = parameter.a / Math.pow(this.A + k, ALPHA);
            const sign = this.random() < 0.5 ? -1 : 1;
            const { theta, min, max } = parameter;
            return {
                name: parameter.name,
                ak,
                ck,
                sign,
                plus: Math.round(clamp(theta + sign * ck, min, max)),
                minus: Math.round(clamp(theta - sign * ck, min, max)),
            };
        });
        return { k, moves };
    }

    // Applies a finished iteration (iterations may finish in any order when several run at
    // once): result is the plus engine's points minus the minus engine's.
    update(perturbation, result) {
        perturbation.moves.forEach((move, i) => {
            const parameter = this.parameters[i];
            const change = (move.ak * result * move.sign) / (2 * move.ck);
            parameter.theta = clamp(parameter.theta + change, parameter.min, parameter.max);
        });
        this.finished += 1;
    }

    // { NAME: theta } as it stands.
    values() {
        return Object.fromEntries(this.parameters.map(({ name, theta }) => [name, theta]));
    }
}

// "NAME theta (start VALUE)" lines.
export function formatValues(spsa, digits = 2) {
    const width = Math.max(...spsa.parameters.map(({ name }) => name.length));
    return spsa.parameters
        .map(
            ({ name, theta, value }) =>
                `${name.padEnd(width)} ${theta.toFixed(digits).padStart(9)} (start ${value})`,
        )
        .join('\n');
}
