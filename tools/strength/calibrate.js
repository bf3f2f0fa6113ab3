#!/usr/bin/env node
// Measures the strength scale against Stockfish's own limited-strength ladder and, with --fit,
// moves the handicaps until every anchor plays at its name; then writes the table of
// src/engine/strength_anchors.h and the calibration table of docs/strength.md.
//
//   node tools/strength/calibrate.js --fit       # after a new network is built in
//
// Each anchor plays Stockfish at its own UCI_Elo (at the foot of Stockfish's ladder, 1350, for
// the anchors below it, by the expected score); the last anchor is the full engine, whose figure
// is measured and, with --fit, moved to where it was found. A limited anchor is fitted by its node
// budget, on a logarithmic scale: each try steps it by the Elo still missing, read through the
// slope of the tries so far, and its depth a ply a doubling with it. Its noise stays as the
// table has it: an anchor whose budget runs out of room needs more or less noise (edit the
// table and run again).
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { killAllEngines } from '../match/lib/engine-process.js';
import { Match } from '../match/lib/match-runner.js';
import { opponent } from '../match/lib/opponents.js';
import { readOpenings } from '../match/lib/openings.js';
import { parseClock } from '../match/lib/time-control.js';
import {
    eloInterval,
    eloToScore,
    formatElo,
    pentanomial,
    trinomial,
} from '../match/lib/stats.js';
import { readAnchors, writeAnchors } from './lib/anchors.js';
import { calibrationTable, replaceTable } from './lib/table.js';
import { nextHandicap, verdict } from './lib/fit.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const ANCHORS_FILE = path.join(root, 'src', 'engine', 'strength_anchors.h');
const DOC_FILE = path.join(root, 'docs', 'strength.md');
const NETWORK_FILE = path.join(root, 'data', 'network.nnue');
const STOCKFISH = '/usr/games/stockfish';
// Stockfish 15.1's UCI_Elo ladder.
const LADDER = { low: 1350, high: 2850 };

const USAGE = `usage: node tools/strength/calibrate.js [options]
  --fit               move the handicaps until each anchor is within the band, and write them
                      to src/engine/strength_anchors.h (default: measure only)
  --only LIST         only these anchors (comma-separated Elo figures; full: the full engine)
  --games N           games per measurement, an even number (default 60)
  --tries N           measurements per anchor with --fit (default 4)
  --band ELO          how far a measured figure may lie from its name (default 60)
  --tc CLOCK          the clock of every game (default 10+0.1)
  --concurrency N     games at once (default 4)
  --openings FILE     EPD openings, each played twice with colours swapped
                      (default tools/strength/openings-8ply.epd)
  --build DIR         the release build the engine is built in (default build)
  --jobs N            build jobs (default 6)
  --doc FILE          the markdown file whose table is rewritten (default docs/strength.md)
  --out DIR           where the games and lines go (default: a new folder under the temp folder)
  --resume DIR        go on with an earlier run's folder: its measurements of the handicaps the
                      table still has are taken instead of played again`;

function fail(message) {
    console.error(`calibrate.js: ${message}\n${USAGE}`);
    process.exit(2);
}

function wholeNumber(text, flag, { even = false } = {}) {
    const value = Number(text);
    if (!Number.isInteger(value) || value < 1 || (even && value % 2 !== 0)) {
        fail(`${flag} needs a positive whole number${even ? ', an even one' : ''}`);
    }
    return value;
}

function readConfig(argv) {
    let parsed;
    try {
        parsed = parseArgs({
            args: argv,
            options: {
                fit: { type: 'boolean' },
                only: { type: 'string' },
                games: { type: 'string', default: '60' },
                tries: { type: 'string', default: '4' },
                band: { type: 'string', default: '60' },
                tc: { type: 'string', default: '10+0.1' },
                concurrency: { type: 'string', default: '4' },
                openings: {
                    type: 'string',
                    default: path.join(root, 'tools', 'strength', 'openings-8ply.epd'),
                },
                build: { type: 'string', default: path.join(root, 'build') },
                jobs: { type: 'string', default: '6' },
                doc: { type: 'string', default: DOC_FILE },
                out: { type: 'string' },
                resume: { type: 'string' },
                help: { type: 'boolean' },
            },
        }).values;
    } catch (err) {
        fail(err.message);
    }
    if (parsed.help) {
        console.log(USAGE);
        process.exit(0);
    }
    const control = parseClock(parsed.tc);
    if (!control || control.baseMs <= 0) fail(`--tc "${parsed.tc}" is not like 10+0.1 or 40/60`);
    let openings;
    try {
        openings = readOpenings(parsed.openings);
    } catch (err) {
        fail(`--openings: ${err.message}`);
    }
    if (parsed.out && parsed.resume) fail('give --out or --resume, not both');
    const out =
        parsed.resume ?? parsed.out ?? fs.mkdtempSync(path.join(os.tmpdir(), 'calibrate-'));
    fs.mkdirSync(out, { recursive: true });
    return {
        fit: parsed.fit ?? false,
        only: parsed.only?.split(',').filter(Boolean) ?? null,
        games: wholeNumber(parsed.games, '--games', { even: true }),
        tries: wholeNumber(parsed.tries, '--tries'),
        band: wholeNumber(parsed.band, '--band'),
        control,
        clock: parsed.tc,
        concurrency: wholeNumber(parsed.concurrency, '--concurrency'),
        openings,
        build: path.resolve(parsed.build),
        jobs: wholeNumber(parsed.jobs, '--jobs'),
        doc: path.resolve(parsed.doc),
        out: path.resolve(out),
    };
}

function build(config) {
    const run = (args) =>
        execFileSync('cmake', args, { cwd: root, stdio: ['ignore', 'ignore', 'inherit'] });
    run(['-S', root, '-B', config.build, '-DCMAKE_BUILD_TYPE=Release']);
    run(['--build', config.build, '-j', String(config.jobs), '--target', 'korvalen']);
}

// The Stockfish an anchor plays: at its own figure, or the nearest end of the ladder.
function opponentElo(elo) {
    return Math.min(LADDER.high, Math.max(LADDER.low, elo));
}

// One match of the engine at `elo` (the full engine when `full`) against Stockfish.
async function measure(config, anchor, full, attempt) {
    const against = opponentElo(anchor.elo);
    const rival = opponent(`stockfish@${against}`);
    const name = anchorName(anchor, full);
    const file = path.join(config.out, `${name}-${attempt}`);
    const options = [['Threads', '1']];
    if (!full) {
        options.push(['UCI_LimitStrength', 'true'], ['UCI_Elo', String(anchor.elo)]);
    }
    const lines = fs.createWriteStream(`${file}.txt`);
    const match = new Match(
        {
            games: config.games,
            openings: config.openings,
            control: config.control,
            graceMs: 25,
            maxMoves: 200,
            concurrency: config.concurrency,
            handshakeMs: 10000,
            hangMs: 60000,
            variant: 'normal',
            engines: [
                {
                    command: path.join(config.build, 'korvalen'),
                    protocol: 'uci',
                    name: full ? 'KorVALEN' : `KorVALEN ${anchor.elo}`,
                    dir: root,
                    options,
                    label: 'e1',
                },
                { ...rival, dir: config.out, label: 'e2', name: `Stockfish ${against}` },
            ],
            sprt: null,
            pgnFile: `${file}.pgn`,
            event: `Strength calibration: ${name} against Stockfish ${against}`,
        },
        (line) => lines.write(`${line}\n`),
    );
    const started = Date.now();
    await match.run();
    await new Promise((resolve) => lines.end(resolve));
    const { tally } = match;
    const measurement = {
        anchor: { ...anchor },
        full,
        against,
        attempt,
        wins: tally.wins,
        draws: tally.draws,
        losses: tally.losses,
        pairs: tally.pairs,
        forfeits: tally.forfeits[0].length,
        seconds: Math.round((Date.now() - started) / 1000),
        pgn: `${file}.pgn`,
    };
    fs.writeFileSync(`${file}.json`, `${JSON.stringify(measurement, null, 2)}\n`);
    return summarise(measurement);
}

// A measurement with what follows from it: its score, its Elo interval (from the game pairs)
// and the figure it was expected to have.
function summarise(measurement) {
    const { wins, draws, losses, pairs, full, anchor, against } = measurement;
    const games = wins + draws + losses;
    const expected = full ? 0 : anchor.elo - against;
    const interval = pairs.some((count) => count > 0)
        ? eloInterval(pentanomial(pairs))
        : eloInterval(trinomial({ wins, draws, losses }));
    return {
        ...measurement,
        games,
        score: (wins + draws / 2) / games,
        interval,
        expected,
        expectedScore: eloToScore(expected),
    };
}

// The measurements of an earlier run (--resume), by anchor name, oldest first.
function earlierMeasurements(dir) {
    const found = new Map();
    for (const file of fs.readdirSync(dir).filter((name) => name.endsWith('.json'))) {
        const measurement = summarise(JSON.parse(fs.readFileSync(path.join(dir, file), 'utf8')));
        const name = anchorName(measurement.anchor, measurement.full);
        found.set(name, [...(found.get(name) ?? []), measurement]);
    }
    for (const list of found.values()) list.sort((a, b) => a.attempt - b.attempt);
    return found;
}

function anchorName(anchor, full) {
    return full ? 'full' : String(anchor.elo);
}

const sameHandicap = (a, b) =>
    a.elo === b.elo && a.nodes === b.nodes && a.depth === b.depth && a.noise === b.noise;

function report(result, band) {
    const { anchor, wins, draws, losses, games, score, interval, expected } = result;
    const name = result.full
        ? `full engine (${anchor.elo})`
        : `${anchor.elo} [${anchor.nodes} nodes, ${anchor.depth} plies, ±${anchor.noise}]`;
    console.log(
        `${name} vs Stockfish ${result.against}: +${wins} =${draws} -${losses} of ${games}, ` +
            `${(100 * score).toFixed(1)}%, Elo ${formatElo(interval)} (expected ${expected}): ` +
            verdict(result, band).text,
    );
}

// Measures one anchor and, when fitting, tries again with a new handicap until it holds. An
// earlier run's measurement of the handicap the table has counts as this run's.
async function calibrateAnchor(config, anchors, index, earlier) {
    const full = index === anchors.length - 1;
    const tries = [...earlier];
    for (;;) {
        const last = tries[tries.length - 1];
        let result = last && sameHandicap(last.anchor, anchors[index]) ? last : null;
        if (result) {
            console.log(`(measured before: ${path.basename(result.pgn)})`);
        } else {
            result = await measure(config, anchors[index], full, tries.length + 1);
            tries.push(result);
        }
        report(result, config.band);
        if (!config.fit || verdict(result, config.band).holds || tries.length >= config.tries) {
            return result;
        }
        if (full) {
            // The full engine cannot be moved: its figure is.
            anchors[index].elo = Math.round((anchors[index].elo + result.interval.elo) / 10) * 10;
        } else {
            anchors[index] = nextHandicap(tries);
        }
        writeAnchors(ANCHORS_FILE, anchors);
        build(config);
    }
}

function stockfishName() {
    const greeting = execFileSync(STOCKFISH, { input: 'quit\n' }).toString();
    return /^Stockfish \S+/.exec(greeting)?.[0] ?? 'Stockfish';
}

function networkName() {
    const digest = crypto.createHash('sha256').update(fs.readFileSync(NETWORK_FILE));
    return `data/network.nnue, sha256 ${digest.digest('hex').slice(0, 16)}`;
}

async function main() {
    const config = readConfig(process.argv.slice(2));
    const started = Date.now();
    for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
        process.on(signal, () => {
            killAllEngines();
            process.exit(128 + os.constants.signals[signal]);
        });
    }
    process.on('exit', killAllEngines);
    const anchors = readAnchors(ANCHORS_FILE);
    const earlier = earlierMeasurements(config.out);
    console.log(`Calibration: games and lines in ${config.out}`);
    build(config);
    const results = [];
    // The full engine first: with --fit its figure tops the scale that the others fill.
    const order = [anchors.length - 1, ...anchors.keys()].slice(0, anchors.length);
    for (const index of order) {
        const full = index === anchors.length - 1;
        const name = anchorName(anchors[index], full);
        if (config.only && !config.only.includes(name)) continue;
        if (!full && anchors[index].elo >= anchors[anchors.length - 1].elo) {
            fail(`anchor ${anchors[index].elo} is not below the full engine's figure`);
        }
        results.push(await calibrateAnchor(config, anchors, index, earlier.get(name) ?? []));
    }
    results.sort((a, b) => a.anchor.elo - b.anchor.elo);
    // The games of a whole run go beside the table, which links them.
    if (!config.only) {
        const folder = path.join(path.dirname(config.doc), 'strength');
        fs.mkdirSync(folder, { recursive: true });
        for (const result of results) {
            const name = `${anchorName(result.anchor, result.full)}.pgn`;
            fs.copyFileSync(result.pgn, path.join(folder, name));
            result.gamesFile = `strength/${name}`;
        }
    }
    const minutes = Math.round((Date.now() - started) / 60000);
    const seconds = results.reduce((sum, result) => sum + result.seconds, 0);
    const table = calibrationTable(results, {
        band: config.band,
        clock: config.clock,
        network: networkName(),
        stockfish: stockfishName(),
        date: new Date().toISOString().slice(0, 10),
        minutes: Math.round(seconds / 60),
        concurrency: config.concurrency,
    });
    console.log(`\n${table}`);
    // A table of a few anchors would hide the others: only a whole run writes it.
    if (!config.only) {
        replaceTable(config.doc, table);
        console.log(`Table written to ${config.doc}`);
    }
    console.log(`This run: ${minutes} minutes`);
    const failing = results.filter((result) => !verdict(result, config.band).holds);
    return failing.length === 0 && results.every((result) => result.forfeits === 0);
}

main()
    .then((allHold) => {
        process.exitCode = allHold ? 0 : 1;
    })
    .catch((err) => {
        console.error(`calibrate.js: ${err.stack ?? err}`);
        killAllEngines();
        process.exitCode = 3;
    });
