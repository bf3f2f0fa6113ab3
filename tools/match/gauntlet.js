#!/usr/bin/env node
// Plays one engine against a list of opponents, a match each (openings twice with colours
// swapped, games in parallel), and prints a table: games, score, Elo with its error bar, the
// engine's forfeits by kind, its opponents' forfeits, and the illegal PVs of both.
//
//   node gauntlet.js --engine ../../build/korvalen --dir ../.. \
//       --opponents stockfish@1500,fairymax,sjeng,phalanx,glaurung,toga2 \
//       --openings OPENINGS.epd --games 20 --tc 10+0.1 --concurrency 3
//
// Each opponent's games go to OUT/<opponent>.pgn and its lines to OUT/<opponent>.txt.
// Exit status: 0 when the engine forfeited no game, 1 when it did, 2 for a usage error.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { killAllEngines } from './lib/engine-process.js';
import { Match } from './lib/match-runner.js';
import {
    GAME_USAGE,
    checkProtocol,
    parseCommandLine,
    parseOptionList,
    readGameSettings,
} from './lib/config.js';
import { PRESET_NAMES, opponent } from './lib/opponents.js';
import { formatElo } from './lib/stats.js';

const USAGE = `usage: node gauntlet.js --engine CMD --opponents LIST [options]
  --engine CMD                   the engine that plays every match (run by /bin/sh)
  --proto P                      its protocol: uci (default) or xboard
  --name NAME                    its name in the output and the PGN
  --dir DIR                      its working directory (default: the current one)
  --option N=V                   an option of that engine (repeatable)
  --opponents LIST               comma-separated opponents: ${PRESET_NAMES.join(', ')},
                                 or label=uci:COMMAND / label=xboard:COMMAND
  --games N                      number of games per opponent, at most (default 2)
${GAME_USAGE}
  --out DIR                      where the PGN and the lines of each match go
                                 (default: a new folder under the system's temp folder)
  --log                          also keep every line to and from the engines (OUT/<opponent>.log)`;

function readGauntletConfig(argv) {
    const { parsed, fail } = parseCommandLine(argv, 'gauntlet.js', USAGE, {
        engine: { type: 'string' },
        proto: { type: 'string', default: 'uci' },
        name: { type: 'string' },
        dir: { type: 'string' },
        option: { type: 'string', multiple: true },
        opponents: { type: 'string' },
        out: { type: 'string' },
        log: { type: 'boolean' },
    });
    if (!parsed.engine) fail('--engine is needed');
    if (!parsed.opponents) fail('--opponents is needed');
    let opponents;
    try {
        opponents = parsed.opponents.split(',').filter(Boolean).map(opponent);
    } catch (err) {
        fail(err.message);
    }
    const out = parsed.out ?? fs.mkdtempSync(path.join(os.tmpdir(), 'gauntlet-'));
    fs.mkdirSync(out, { recursive: true });
    return {
        settings: readGameSettings(parsed, fail),
        engine: {
            command: parsed.engine,
            protocol: checkProtocol(parsed.proto, '--proto', fail),
            name: parsed.name,
            dir: path.resolve(parsed.dir ?? '.'),
            options: parseOptionList(parsed.option),
            label: 'e1',
        },
        opponents,
        out: path.resolve(out),
        log: parsed.log ?? false,
    };
}

const FORFEIT_KINDS = { 'rules infraction': 'illegal', 'time forfeit': 'time', abandoned: 'crash' };

function forfeitCounts(list) {
    const counts = { illegal: 0, time: 0, crash: 0 };
    for (const forfeit of list) counts[FORFEIT_KINDS[forfeit.termination] ?? 'crash'] += 1;
    return `${list.length} (${counts.illegal}/${counts.time}/${counts.crash})`;
}

// One table row from a finished (or interrupted) match.
function row(label, match) {
    const { tally, pvTally } = match;
    const pvs = pvTally.engines.map((counts) => `${counts.illegal}/${counts.received}`);
    const elo = tally.pairElo() ?? tally.elo();
    const percent = tally.games ? ` (${((100 * tally.points) / tally.games).toFixed(1)}%)` : '';
    return [
        label,
        String(tally.games),
        `${tally.points}/${tally.games}${percent}`,
        formatElo(elo),
        forfeitCounts(tally.forfeits[0]),
        forfeitCounts(tally.forfeits[1]),
        pvs[0],
        pvs[1],
    ];
}

const HEADER = [
    'opponent',
    'games',
    'score',
    'Elo ± 95%',
    'forfeits',
    'opp. forfeits',
    'illegal PVs',
    'opp. illegal PVs',
];

function printTable(rows, engineName) {
    const table = [HEADER, ...rows];
    const widths = HEADER.map((_, column) => Math.max(...table.map((r) => r[column].length)));
    console.log(`\nGauntlet of ${engineName}:`);
    for (const cells of table) {
        console.log(
            cells
                .map((cell, i) => cell.padEnd(widths[i]))
                .join('  ')
                .trimEnd(),
        );
    }
    console.log(
        "Score and Elo are the engine's; Elo is logistic, its 95% interval from the game pairs " +
            '(pentanomial).\nForfeits: all (illegal move or false claim / time / crash or no ' +
            'answer). Illegal PVs: illegal of received.',
    );
}

async function main() {
    const config = readGauntletConfig(process.argv.slice(2));
    const rows = [];
    let current = null;
    let engineName = config.engine.name ?? config.engine.command;
    const interrupt = (signal) => {
        killAllEngines();
        if (current) rows.push(row(current.label, current.match));
        printTable(rows, engineName);
        process.exit(128 + os.constants.signals[signal]);
    };
    for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(signal, interrupt);
    process.on('exit', killAllEngines);

    console.log(`Gauntlet: files in ${config.out}`);
    let engineForfeits = 0;
    for (const [i, rival] of config.opponents.entries()) {
        const file = (extension) => path.join(config.out, `${rival.label}.${extension}`);
        const text = fs.createWriteStream(file('txt'));
        const out = (line) => {
            console.log(`[${rival.label}] ${line}`);
            text.write(`${line}\n`);
        };
        const match = new Match(
            {
                ...config.settings,
                engines: [
                    config.engine,
                    { ...rival, dir: config.out, label: 'e2', name: undefined },
                ],
                sprt: null,
                pgnFile: file('pgn'),
                logFile: config.log ? file('log') : undefined,
                event: `Gauntlet ${i + 1}/${config.opponents.length}`,
            },
            out,
        );
        current = { label: rival.label, match };
        await match.run();
        current = null;
        await new Promise((resolve) => text.end(resolve));
        engineName = match.names[0];
        engineForfeits += match.tally.forfeits[0].length;
        rows.push(row(rival.label, match));
        printTable(rows, engineName);
    }
    return engineForfeits;
}

main()
    .then((forfeits) => {
        process.exitCode = forfeits > 0 ? 1 : 0;
    })
    .catch((err) => {
        console.error(`gauntlet.js: ${err.stack ?? err}`);
        killAllEngines();
        process.exitCode = 3;
    });
