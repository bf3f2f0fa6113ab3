// The tunable parameters as the engine lists them once, in src/engine/full/search/search_parameters.h:
// lines "X(NAME, VALUE, MIN, MAX, STEP)". The tuner reads the same list the engine is built
// from, so the two cannot disagree.
import fs from 'node:fs';

const ENTRY =
    /X\(\s*([A-Z_][A-Z0-9_]*)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*,\s*(\d+(?:\.\d+)?)\s*\)/g;

// [{ name, value, min, max, step }] in the order of the text; throws when there is none or an
// entry does not make sense.
export function parseParameters(text) {
    const parameters = [];
    for (const match of text.matchAll(ENTRY)) {
        const [, name, value, min, max, step] = match;
        const parameter = {
            name,
            value: Number(value),
            min: Number(min),
            max: Number(max),
            step: Number(step),
        };
        if (!(parameter.min <= parameter.value && parameter.value <= parameter.max)) {
            throw new Error(`${name}: ${value} is not within ${min} to ${max}`);
        }
        if (!(parameter.step > 0)) throw new Error(`${name}: the step must be positive`);
        parameters.push(parameter);
    }
    if (parameters.length === 0) throw new Error('no X(NAME, VALUE, MIN, MAX, STEP) entries');
    return parameters;
}

export function readParameters(file) {
    try {
        return parseParameters(fs.readFileSync(file, 'utf8'));
    } catch (err) {
        throw new Error(`${file}: ${err.message}`);
    }
}
