#!/usr/bin/env node
// Plays a match between two UCI engines, alternating colours, with chess.js as the referee:
// every bestmove is checked against the legal moves, the game's end is decided by the rules,
// and the runner keeps the clocks itself. Games are written as PGN.
//
//   node match.js --engine1 "build/korvalen" --engine2 /usr/games/stockfish \
//       --option2 UCI_LimitStrength=true --option2 UCI_Elo=1350 --option2 Threads=1 \
//       --games 10 --tc 10+0.1 --pgn games.pgn
//
// Exit status: 0 when every game ended by the rules or by adjudication, 1 when at least one
// game was lost by a forfeit (time, illegal move, crash, no answer), 2 for a usage error.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { UciEngine, EngineError, killAllEngines } from './lib/uci-engine.js';
import { Referee } from './lib/referee.js';
import { Clocks, parseClock, pgnTimeControl } from './lib/time-control.js';
import { formatGame, pgnDate } from './lib/pgn.js';

const USAGE = `usage: node match.js --engine1 CMD --engine2 CMD [options]
  --engine1 CMD, --engine2 CMD   UCI engine command lines (run by /bin/sh)
  --dir1 DIR, --dir2 DIR         working directories (default: the current one)
  --option1 N=V, --option2 N=V   setoption for that engine (repeatable)
  --games N                      number of games, colours alternate (default 2)
  --tc CLOCK                     10+0.1 (seconds+increment) or 40/60 (moves/seconds)
  --movetime MS                  fixed time per move instead of a clock
  --depth N                      fixed depth per move instead of a clock
  --grace MS                     time-loss tolerance (default 25 with --tc, 100 with --movetime)
  --max-moves N                  adjudicate a draw after N full moves (default 200)
  --concurrency N                games played at once, each with its own engines (default 1)
  --pgn FILE                     where the games go (default match.pgn)
  --log FILE                     every line sent to and read from the engines
  --handshake-ms MS              limit for uciok / readyok (default 10000)
  --hang-ms MS                   limit for a bestmove under --depth (default 60000)
  --event TEXT                   the PGN Event tag`;

const DEFAULT_GRACE_MS = { clock: 25, movetime: 100, depth: 0 };

function usageError(message) {
    console.error(`match.js: ${message}\n${USAGE}`);
    process.exit(2);
}

function parseOptionList(values) {
    return (values ?? []).map((text) => {
        const equals = text.indexOf('=');
        return equals < 0 ? [text, undefined] : [text.slice(0, equals), text.slice(equals + 1)];
    });
}

function positiveInteger(text, flag) {
    const value = Number(text);
    if (!Number.isInteger(value) || value < 1) usageError(`${flag} needs a positive whole number`);
    return value;
}

function readConfig(argv) {
    let parsed;
    try {
        parsed = parseArgs({
            args: argv,
            options: {
                engine1: { type: 'string' },
                engine2: { type: 'string' },
                dir1: { type: 'string' },
                dir2: { type: 'string' },
                option1: { type: 'string', multiple: true },
                option2: { type: 'string', multiple: true },
                games: { type: 'string', default: '2' },
                tc: { type: 'string' },
                movetime: { type: 'string' },
                depth: { type: 'string' },
                grace: { type: 'string' },
                'max-moves': { type: 'string', default: '200' },
                concurrency: { type: 'string', default: '1' },
                pgn: { type: 'string', default: 'match.pgn' },
                log: { type: 'string' },
                'handshake-ms': { type: 'string', default: '10000' },
                'hang-ms': { type: 'string', default: '60000' },
                event: { type: 'string', default: 'Engine match' },
                help: { type: 'boolean' },
            },
        }).values;
    } catch (err) {
        usageError(err.message);
    }
    if (parsed.help) {
        console.log(USAGE);
        process.exit(0);
    }
    if (!parsed.engine1 || !parsed.engine2) usageError('both --engine1 and --engine2 are needed');
    const controls = ['tc', 'movetime', 'depth'].filter((flag) => parsed[flag] !== undefined);
    if (controls.length > 1) usageError('give only one of --tc, --movetime, --depth');

    let control;
    if (parsed.movetime !== undefined) {
        control = { kind: 'movetime', movetimeMs: positiveInteger(parsed.movetime, '--movetime') };
    } else if (parsed.depth !== undefined) {
        control = { kind: 'depth', depth: positiveInteger(parsed.depth, '--depth') };
    } else {
        control = parseClock(parsed.tc ?? '10+0.1');
        if (!control || control.baseMs <= 0)
            usageError(`--tc "${parsed.tc}" is not like 10+0.1 or 40/60`);
    }
    const grace =
        parsed.grace === undefined ? DEFAULT_GRACE_MS[control.kind] : Number(parsed.grace);
    if (!(grace >= 0)) usageError('--grace needs a number of milliseconds');

    const engine = (n) => ({
        command: parsed[`engine${n}`],
        dir: path.resolve(parsed[`dir${n}`] ?? '.'),
        options: parseOptionList(parsed[`option${n}`]),
        label: `e${n}`,
    });
    return {
        engines: [engine(1), engine(2)],
        games: positiveInteger(parsed.games, '--games'),
        control,
        graceMs: grace,
        maxMoves: positiveInteger(parsed['max-moves'], '--max-moves'),
        concurrency: positiveInteger(parsed.concurrency, '--concurrency'),
        pgnFile: parsed.pgn,
        logFile: parsed.log,
        handshakeMs: positiveInteger(parsed['handshake-ms'], '--handshake-ms'),
        hangMs: positiveInteger(parsed['hang-ms'], '--hang-ms'),
        event: parsed.event,
    };
}

function formatScore(info) {
    if (info.mate !== undefined) return `${info.mate > 0 ? '+' : '-'}M${Math.abs(info.mate)}`;
    if (info.cp === undefined) return null;
    const pawns = info.cp / 100;
    return `${pawns > 0 ? '+' : ''}${pawns.toFixed(2)}`;
}

// Keeps the score and depth of the engine's latest info line.
function infoCollector() {
    const info = {};
    const listen = (tokens) => {
        if (tokens[0] !== 'info') return;
        for (let i = 1; i < tokens.length - 1; i++) {
            if (tokens[i] === 'depth') info.depth = Number(tokens[i + 1]);
            if (tokens[i] === 'score' && tokens[i + 1] === 'cp') {
                info.cp = Number(tokens[i + 2]);
                delete info.mate;
            }
            if (tokens[i] === 'score' && tokens[i + 1] === 'mate') {
                info.mate = Number(tokens[i + 2]);
                delete info.cp;
            }
            if (tokens[i] === 'pv') break;
        }
    };
    return { info, listen };
}

function moveComment(info, elapsedMs) {
    const score = formatScore(info);
    const seconds = `${(elapsedMs / 1000).toFixed(3)}s`;
    if (score === null) return seconds;
    return info.depth ? `${score}/${info.depth} ${seconds}` : `${score} ${seconds}`;
}

const OTHER = { white: 'black', black: 'white' };
const WIN = { white: '1-0', black: '0-1' };
const CAPITAL = { white: 'White', black: 'Black' };

// Makes sure an engine is running and answered ucinewgame/isready. An engine that forfeited
// the previous game is started afresh, since it may still be thinking or be out of step.
async function prepare(engine, config) {
    if (!engine.alive || engine.needsRestart) {
        await engine.stop();
        engine.needsRestart = false;
        await engine.start({ handshakeMs: config.handshakeMs });
    }
    await engine.newGame(config.handshakeMs);
}

// Plays one game. players: { white, black } engines. Returns what the summary and PGN need.
async function playGame(players, config) {
    const referee = new Referee();
    const clocks = new Clocks(config.control, config.graceMs);
    const moves = [];
    const started = Date.now();
    const finish = (result, termination, reason, forfeitedBy = null) => ({
        result,
        termination,
        reason,
        forfeitedBy,
        moves,
        fullMoves: referee.fullMoves,
        seconds: (Date.now() - started) / 1000,
    });
    const forfeit = (side, termination, what) => {
        players[side].needsRestart = true;
        return finish(WIN[OTHER[side]], termination, `${CAPITAL[side]} forfeits: ${what}`, side);
    };

    for (const side of ['white', 'black']) {
        try {
            await prepare(players[side], config);
        } catch (err) {
            return forfeit(side, 'abandoned', `engine ${err.message}`);
        }
    }

    for (;;) {
        const side = referee.sideToMove;
        const engine = players[side];
        const { info, listen } = infoCollector();
        const limitMs = clocks.limitMs(side, config.hangMs);
        const timeoutText = clocks.timeoutText(side, config.hangMs);
        let answer;
        try {
            answer = await engine.think(
                referee.positionCommand(),
                clocks.goCommand(side),
                limitMs,
                listen,
            );
        } catch (err) {
            if (!(err instanceof EngineError)) throw err;
            if (err.kind === 'exit') return forfeit(side, 'abandoned', `engine ${err.message}`);
            const termination = config.control.kind === 'depth' ? 'abandoned' : 'time forfeit';
            return forfeit(side, termination, timeoutText);
        }
        const lateness = clocks.charge(side, answer.elapsedMs);
        if (lateness) return forfeit(side, 'time forfeit', lateness);
        const played = referee.play(answer.line);
        if (played.fault) return forfeit(side, 'rules infraction', played.fault);
        moves.push({ san: played.move.san, comment: moveComment(info, answer.elapsedMs) });

        const outcome = referee.outcome();
        if (outcome) return finish(outcome.result, 'normal', outcome.reason);
        if (referee.uciMoves.length >= 2 * config.maxMoves) {
            return finish(
                '1/2-1/2',
                'adjudication',
                `draw by the move cap of ${config.maxMoves} moves`,
            );
        }
    }
}

function formatDuration(seconds) {
    const minutes = Math.floor(seconds / 60);
    return `${minutes}:${String(Math.floor(seconds % 60)).padStart(2, '0')}`;
}

class Match {
    constructor(config) {
        this.config = config;
        this.results = [];
        this.nextGame = 0;
        this.date = pgnDate(new Date());
        this.pgn = fs.openSync(config.pgnFile, 'w');
        this.logStream = config.logFile ? fs.createWriteStream(config.logFile) : null;
        this.clockStart = Date.now();
        this.engineNames = config.engines.map((engine) => engine.command);
    }

    log(text) {
        const ms = String(Date.now() - this.clockStart).padStart(8);
        this.logStream.write(`${ms} ${text}\n`);
    }

    newEngines(slot) {
        const log = this.logStream ? (text) => this.log(`[${slot}] ${text}`) : null;
        return this.config.engines.map((engine) => new UciEngine({ ...engine, log }));
    }

    // One worker plays games one after another with its own pair of engines.
    async worker(slot) {
        const engines = this.newEngines(slot);
        try {
            while (this.nextGame < this.config.games) {
                const index = this.nextGame++;
                // Engine 1 plays White in odd-numbered games.
                const [white, black] = index % 2 === 0 ? engines : [engines[1], engines[0]];
                const game = await playGame({ white, black }, this.config);
                game.round = index + 1;
                game.whiteEngine = index % 2 === 0 ? 0 : 1;
                game.names = { white: white.name, black: black.name };
                this.engineNames = engines.map((engine) => engine.name);
                this.record(game);
            }
        } finally {
            await Promise.all(engines.map((engine) => engine.stop()));
        }
    }

    record(game) {
        const { config } = this;
        const whiteLabel = `engine${game.whiteEngine + 1}`;
        const blackLabel = `engine${2 - game.whiteEngine}`;
        const tags = [
            ['Event', config.event],
            ['Site', os.hostname()],
            ['Date', this.date],
            ['Round', game.round],
            ['White', game.names.white],
            ['Black', game.names.black],
            ['Result', game.result],
            ['TimeControl', pgnTimeControl(config.control)],
            ['Termination', game.termination],
            ['PlyCount', game.moves.length],
        ];
        fs.writeSync(this.pgn, formatGame(tags, game.moves, game.reason, game.result));
        this.results.push(game);
        console.log(
            `Game ${game.round}/${config.games}: ${game.names.white} (${whiteLabel}) - ` +
                `${game.names.black} (${blackLabel}) ${game.result} ${game.reason} ` +
                `[${game.fullMoves} moves, ${formatDuration(game.seconds)}]`,
        );
    }

    summary() {
        const points = [0, 0];
        const tally = { wins: 0, losses: 0, draws: 0 };
        const forfeits = [[], []];
        for (const game of this.results) {
            const first = game.whiteEngine === 0 ? 'white' : 'black';
            if (game.result === '1/2-1/2') {
                tally.draws += 1;
                points[0] += 0.5;
                points[1] += 0.5;
            } else if (game.result === WIN[first]) {
                tally.wins += 1;
                points[0] += 1;
            } else {
                tally.losses += 1;
                points[1] += 1;
            }
            if (game.forfeitedBy) {
                const loser = game.forfeitedBy === first ? 0 : 1;
                forfeits[loser].push(`game ${game.round}: ${game.reason}`);
            }
        }
        const games = this.results.length;
        const names = this.engineNames;
        const record = `+${tally.wins} -${tally.losses} =${tally.draws}`;
        console.log(
            `Score of ${names[0]} (engine1) vs ${names[1]} (engine2): ` +
                `${record}, ${points[0]}-${points[1]} in ${games} games`,
        );
        forfeits.forEach((list, i) => {
            const details = list.length ? ` (${list.join('; ')})` : '';
            console.log(`Forfeits by engine${i + 1}: ${list.length}${details}`);
        });
        console.log(`Games written to ${this.config.pgnFile}`);
        return forfeits[0].length + forfeits[1].length;
    }

    async run() {
        const workers = Math.min(this.config.concurrency, this.config.games);
        await Promise.all(Array.from({ length: workers }, (_, slot) => this.worker(slot + 1)));
        fs.closeSync(this.pgn);
        const forfeitCount = this.summary();
        if (this.logStream) await new Promise((resolve) => this.logStream.end(resolve));
        return forfeitCount;
    }
}

// Whatever ends the runner, the engines must not outlive it.
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.on(signal, () => {
        killAllEngines();
        process.exit(128 + os.constants.signals[signal]);
    });
}
process.on('exit', killAllEngines);

const match = new Match(readConfig(process.argv.slice(2)));
match
    .run()
    .then((forfeitCount) => {
        process.exitCode = forfeitCount > 0 ? 1 : 0;
    })
    .catch((err) => {
        console.error(`match.js: ${err.stack ?? err}`);
        killAllEngines();
        process.exitCode = 3;
    });
