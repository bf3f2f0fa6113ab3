#!/usr/bin/env node
// Tunes the full search's margins and reductions by SPSA (lib/spsa.js) over short self-play
// games of a tuning build of the engine (cmake -DKORVALEN_TUNING=ON), which offers each
// parameter as a UCI option. Prints the values every few pairs and writes the last ones.
//
//   node tools/spsa/spsa.js --engine build-tune/korvalen --pairs 1200 --minutes 60 \
//       --openings OPENINGS.epd --openings-random 3 --tc 3+0.03 --concurrency 4 \
//       --out tuned.txt
import os from 'node:os';
import path from 'node:path';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import { killAllEngines } from '../match/lib/engine-process.js';
import {
    parseCommandLine,
    parseOptionList,
    readGameSettings,
    GAME_USAGE,
} from '../match/lib/config.js';
import { readParameters } from './lib/parameters.js';
import { seededRandom } from '../match/lib/openings.js';
import { Spsa, formatValues } from './lib/spsa.js';
import { PairPlayer } from './lib/pair-player.js';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const DEFAULT_PARAMETERS = path.join(HERE, '../../src/engine/full/search/search_parameters.h');

const USAGE = `usage: node spsa.js --engine CMD --pairs N [options]
  --engine CMD                   the tuning build of the engine (run by /bin/sh)
  --dir DIR                      its working directory (default: the current one)
  --option N=V                   an option set in both engines first (repeatable)
  --parameters FILE              the list of parameters (default
                                 src/engine/full/search/search_parameters.h)
  --pairs N                      the planned number of game pairs: the length of the schedule
  --minutes M                    stop starting pairs after M minutes (the values so far count)
  --r-end R                      the learning rate at the end (default 0.002)
  --seed S                       the seed of the random signs (default 1)
  --report-every N               print the values every N pairs (default 50)
  --out FILE                     where the last values go ("NAME VALUE" lines, rounded)
  --results FILE                 a line per pair: its number, opening, result (a forfeit
                                 marked with !), the values of both engines
${GAME_USAGE}`;

function readSettings(argv) {
    const { parsed, fail } = parseCommandLine(argv, 'spsa.js', USAGE, {
        engine: { type: 'string' },
        dir: { type: 'string' },
        option: { type: 'string', multiple: true },
        parameters: { type: 'string', default: DEFAULT_PARAMETERS },
        pairs: { type: 'string' },
        minutes: { type: 'string' },
        'r-end': { type: 'string', default: '0.002' },
        seed: { type: 'string', default: '1' },
        'report-every': { type: 'string', default: '50' },
        out: { type: 'string' },
        results: { type: 'string' },
    });
    if (!parsed.engine) fail('--engine is needed');
    const pairs = Number(parsed.pairs);
    if (!Number.isInteger(pairs) || pairs < 1) fail('--pairs needs a positive whole number');
    const minutes = parsed.minutes === undefined ? Infinity : Number(parsed.minutes);
    if (!(minutes > 0)) fail('--minutes needs a positive number');
    const rEnd = Number(parsed['r-end']);
    if (!(rEnd > 0)) fail('--r-end needs a positive number');
    const reportEvery = Number(parsed['report-every']);
    if (!Number.isInteger(reportEvery) || reportEvery < 1)
        fail('--report-every needs a positive whole number');
    let parameters;
    try {
        parameters = readParameters(parsed.parameters);
    } catch (err) {
        fail(err.message);
    }
    return {
        engine: { command: parsed.engine, dir: path.resolve(parsed.dir ?? process.cwd()) },
        fixedOptions: parseOptionList(parsed.option),
        parameters,
        pairs,
        minutes,
        rEnd,
        seed: Number(parsed.seed),
        reportEvery,
        out: parsed.out,
        results: parsed.results,
        games: readGameSettings(parsed, fail),
    };
}

const roundedValues = (spsa) =>
    spsa.parameters.map(({ name, theta }) => `${name} ${Math.round(theta)}`).join('\n') + '\n';

async function run(settings) {
    const spsa = new Spsa(settings.parameters, {
        iterations: settings.pairs,
        rEnd: settings.rEnd,
        random: seededRandom(settings.seed),
    });
    const { openings, concurrency } = settings.games;
    const deadline = Date.now() + settings.minutes * 60000;
    const started = Date.now();
    const results = settings.results ? fs.createWriteStream(settings.results) : null;
    let points = 0;
    const players = [];
    const worker = async () => {
        const player = new PairPlayer({ ...settings, settings: settings.games });
        players.push(player);
        try {
            while (spsa.started < settings.pairs && Date.now() < deadline) {
                const perturbation = spsa.next();
                const opening = openings?.[(perturbation.k - 1) % openings.length];
                const plus = Object.fromEntries(perturbation.moves.map((m) => [m.name, m.plus]));
                const minus = Object.fromEntries(perturbation.moves.map((m) => [m.name, m.minus]));
                const { result, games } = await player.playPair(plus, minus, opening?.fen);
                spsa.update(perturbation, result);
                points += result;
                results?.write(resultLine(perturbation, opening, result, games));
                if (spsa.finished % settings.reportEvery === 0) report(spsa, started, points);
            }
        } finally {
            await player.stop();
        }
    };
    await Promise.all(Array.from({ length: concurrency }, worker));
    if (spsa.finished % settings.reportEvery !== 0) report(spsa, started, points);
    const forfeits = players.reduce((sum, player) => sum + player.forfeits, 0);
    console.log(`Done: ${spsa.finished} pairs, ${forfeits} forfeits`);
    if (settings.out) fs.writeFileSync(settings.out, roundedValues(spsa));
    results?.end();
}

// "pair 12 opening 7 result 1 (1-0 1/2-1/2) plus NAME=V ... minus NAME=V ..."
function resultLine(perturbation, opening, result, games) {
    const values = (key) => perturbation.moves.map((move) => `${move.name}=${move[key]}`).join(' ');
    // A forfeit is marked: many of them mean the clock is too short for the machine's load.
    const outcomes = games.map((game) => game.result + (game.forfeitedBy ? '!' : '')).join(' ');
    const number = opening ? opening.number : '-';
    return `pair ${perturbation.k} opening ${number} result ${result} (${outcomes}) plus ${values('plus')} minus ${values('minus')}\n`;
}

function report(spsa, started, points) {
    const minutes = ((Date.now() - started) / 60000).toFixed(1);
    console.log(
        `Pairs ${spsa.finished} of ${spsa.iterations}, ${minutes} min, plus-minus ${points}`,
    );
    console.log(formatValues(spsa));
}

for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.on(signal, () => {
        killAllEngines();
        process.exit(128 + os.constants.signals[signal]);
    });
}
process.on('exit', killAllEngines);

run(readSettings(process.argv.slice(2))).catch((err) => {
    console.error(`spsa.js: ${err.stack ?? err}`);
    killAllEngines();
    process.exitCode = 3;
});
