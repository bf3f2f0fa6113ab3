// A match: games from the openings, each opening twice with colours swapped, played by a few
// workers at once (each with its own pair of engine processes); a line per game, a running
// score with its Elo and, when asked, a sequential test that ends the match early.
import fs from 'node:fs';
import os from 'node:os';
import { Chess960Referee, StockfishJudge } from './chess960-referee.js';
import { UciEngine } from './uci-engine.js';
import { XboardEngine } from './xboard-engine.js';
import { playGame, WIN } from './game.js';
import { gamePlan } from './openings.js';
import { PvTally, describePvFault } from './pv-check.js';
import { PvChecker } from './pv-worker.js';
import { pgnTimeControl } from './time-control.js';
import { formatGame, pgnDate } from './pgn.js';
import { eloInterval, formatElo, pentanomial, sprtState, trinomial } from './stats.js';

const ENGINE_CLASSES = { uci: UciEngine, xboard: XboardEngine };

// How many faulty PVs of each engine are shown; all of them are counted.
const PV_EXAMPLES = 3;
// How long an interrupted match waits for the games it cut to give up.
const SETTLE_MILLIS = 5000;

function formatDuration(seconds) {
    const minutes = Math.floor(seconds / 60);
    return `${minutes}:${String(Math.floor(seconds % 60)).padStart(2, '0')}`;
}

const percent = (part, whole) => `${((100 * part) / whole).toFixed(1)}%`;

// What the results so far say: W/L/D from engine 1's view, the pairs that are complete, the
// forfeits of each engine by kind.
class Tally {
    constructor() {
        this.wins = 0;
        this.losses = 0;
        this.draws = 0;
        this.pairs = [0, 0, 0, 0, 0];
        this.halfPoints = new Map();
        this.forfeits = [[], []];
    }

    get games() {
        return this.wins + this.losses + this.draws;
    }

    get points() {
        return this.wins + this.draws / 2;
    }

    // game: { pair, engine1White, result, forfeitedBy, termination, reason, round }
    add(game) {
        const engine1Side = game.engine1White ? 'white' : 'black';
        let half;
        if (game.result === '1/2-1/2') {
            this.draws += 1;
            half = 1;
        } else if (game.result === WIN[engine1Side]) {
            this.wins += 1;
            half = 2;
        } else {
            this.losses += 1;
            half = 0;
        }
        const partner = this.halfPoints.get(game.pair);
        if (partner === undefined) {
            this.halfPoints.set(game.pair, half);
        } else {
            this.halfPoints.delete(game.pair);
            this.pairs[partner + half] += 1;
        }
        if (game.forfeitedBy) {
            const loser = game.forfeitedBy === engine1Side ? 0 : 1;
            this.forfeits[loser].push({
                round: game.round,
                termination: game.termination,
                reason: game.reason,
            });
        }
    }

    elo() {
        return eloInterval(trinomial(this));
    }

    pairElo() {
        return this.pairs.some((count) => count > 0) ? eloInterval(pentanomial(this.pairs)) : null;
    }

    sprt(settings) {
        const outcomes = settings.model === 'trinomial' ? trinomial(this) : pentanomial(this.pairs);
        return sprtState(outcomes, settings);
    }
}

function describeSprt(settings) {
    const { elo0, elo1, alpha, beta, model } = settings;
    return `SPRT elo0=${elo0} elo1=${elo1} alpha=${alpha} beta=${beta} (logistic, ${model})`;
}

function formatLlr({ llr, lower, upper }) {
    return `LLR ${llr.toFixed(2)} [${lower.toFixed(2)}, ${upper.toFixed(2)}]`;
}

export class Match {
    // config: see match.js; out: where the lines go.
    constructor(config, out = (line) => console.log(line)) {
        this.config = config;
        this.out = out;
        this.tally = new Tally();
        this.pvTally = new PvTally(2, PV_EXAMPLES);
        this.pvChecker = new PvChecker((job, verdicts) => this.pvVerdicts(job, verdicts));
        this.nextGame = 0;
        this.stopped = false;
        this.interrupted = false;
        this.running = null;
        this.ending = null;
        this.decision = null;
        this.date = pgnDate(new Date());
        this.pgn = config.pgnFile ? fs.openSync(config.pgnFile, 'w') : null;
        this.logStream = config.logFile ? fs.createWriteStream(config.logFile) : null;
        this.clockStart = Date.now();
        this.idNames = config.engines.map((engine) => engine.command);
    }

    // The names in the output and the PGN: the ones given, else what the engines call
    // themselves; two engines of the same name are told apart by their number.
    get names() {
        const names = this.config.engines.map((engine, i) => engine.name ?? this.idNames[i]);
        if (names[0] === names[1]) return names.map((name, i) => `${name} #${i + 1}`);
        return names;
    }

    log(text) {
        const ms = String(Date.now() - this.clockStart).padStart(8);
        this.logStream.write(`${ms} ${text}\n`);
    }

    newEngines(slot) {
        const log = this.logStream ? (text) => this.log(`[${slot}] ${text}`) : null;
        return this.config.engines.map((engine) => {
            const protocol = engine.protocol ?? 'uci';
            const EngineClass = ENGINE_CLASSES[protocol];
            return new EngineClass({ ...engine, options: this.optionsFor(engine, protocol), log });
        });
    }

    get chess960() {
        return this.config.variant === 'fischerandom';
    }

    // A UCI engine plays Fischer random chess with UCI_Chess960, unless told otherwise.
    optionsFor(engine, protocol) {
        const options = engine.options ?? [];
        if (!this.chess960 || protocol !== 'uci') return options;
        if (options.some(([name]) => name.toLowerCase() === 'uci_chess960')) return options;
        return [...options, ['UCI_Chess960', 'true']];
    }

    // The rules of each game: chess.js's, or for Fischer random chess the worker's judge.
    async newReferee(slot) {
        if (!this.chess960) return { makeReferee: undefined, judge: null };
        const log = this.logStream ? (text) => this.log(`[${slot}] ${text}`) : null;
        const judge = new StockfishJudge(this.config.refereeCommand, log);
        await judge.start();
        return { makeReferee: (fen) => new Chess960Referee(fen, judge), judge };
    }

    // One worker plays games one after another with its own pair of engines.
    async worker(slot) {
        const engines = this.newEngines(slot);
        const { makeReferee, judge } = await this.newReferee(slot);
        try {
            while (!this.stopped && this.nextGame < this.config.games) {
                const index = this.nextGame++;
                const plan = gamePlan(index, this.config.openings);
                const [white, black] = plan.engine1White ? engines : [engines[1], engines[0]];
                const game = await playGame({
                    players: { white, black },
                    startFen: plan.opening?.fen,
                    config: this.config,
                    onStart: () => engines.forEach((engine, i) => this.learnName(i, engine)),
                    onThinking: (engine, fen, pvs) =>
                        this.checkPvs(engines.indexOf(engine), engine, fen, pvs),
                    makeReferee,
                });
                Object.assign(game, plan, { round: index + 1 });
                engines.forEach((engine, i) => this.learnName(i, engine));
                this.record(game);
            }
        } finally {
            await Promise.all(engines.map((engine) => engine.stop()));
            if (judge) await judge.stop();
        }
    }

    // What an engine calls itself is known once it has started.
    learnName(index, engine) {
        if (engine.name !== engine.command) this.idNames[index] = engine.name;
    }

    checkPvs(index, engine, fen, pvs) {
        // The PV check plays the lines with chess.js, which knows standard chess only.
        if (this.chess960) return;
        this.pvChecker.check({ index, fen, pvs, protocol: engine.protocol });
    }

    pvVerdicts({ index, fen, pvs }, verdicts) {
        for (const sample of this.pvTally.record(index, fen, pvs, verdicts)) {
            this.out(
                `PV check: engine${index + 1} (${this.names[index]}) sent an ${describePvFault(sample)}`,
            );
        }
    }

    writePgn(game, names) {
        const { config } = this;
        const [white, black] = game.engine1White ? names : [names[1], names[0]];
        const tags = [
            ['Event', config.event],
            ['Site', os.hostname()],
            ['Date', this.date],
            ['Round', game.round],
            ['White', white],
            ['Black', black],
            ['Result', game.result],
            ['TimeControl', pgnTimeControl(config.control)],
            ['Termination', game.termination],
            ['PlyCount', game.moves.length],
        ];
        if (this.chess960) tags.push(['Variant', 'fischerandom']);
        if (game.startFen) tags.push(['SetUp', '1'], ['FEN', game.startFen]);
        const text = formatGame(tags, game.moves, game.reason, game.result, game.firstMove);
        fs.writeSync(this.pgn, text);
    }

    record(game) {
        // An interruption cuts the games still being played: they have no result.
        if (this.interrupted) return;
        const { config } = this;
        const names = this.names;
        if (this.pgn) this.writePgn(game, names);
        this.tally.add(game);
        const [whiteLabel, blackLabel] = game.engine1White
            ? ['engine1', 'engine2']
            : ['engine2', 'engine1'];
        const [white, black] = game.engine1White ? names : [names[1], names[0]];
        const opening = game.opening ? `opening ${game.opening.number}, ` : '';
        this.out(
            `Game ${game.round}/${config.games}: ${white} (${whiteLabel}) - ` +
                `${black} (${blackLabel}) ${game.result} ${game.reason} ` +
                `[${game.termination}, ${opening}${game.fullMoves} moves, ` +
                `${formatDuration(game.seconds)}]`,
        );
        this.out(`  ${this.runningLine()}`);
        this.checkSprt();
    }

    runningLine() {
        const { tally } = this;
        const parts = [
            `+${tally.wins} -${tally.losses} =${tally.draws}`,
            `${percent(tally.points, tally.games)}`,
            `Elo ${formatElo(tally.elo())}`,
        ];
        if (this.config.sprt) parts.push(formatLlr(tally.sprt(this.config.sprt)));
        return parts.join(', ');
    }

    checkSprt() {
        if (!this.config.sprt || this.decision) return;
        const state = this.tally.sprt(this.config.sprt);
        if (!state.decision) return;
        this.decision = { ...state, games: this.tally.games };
        this.stopped = true;
        const { elo0, elo1 } = this.config.sprt;
        const which = state.decision === 'H1' ? `H1 (elo1=${elo1})` : `H0 (elo0=${elo0})`;
        this.out(
            `SPRT: ${which} accepted after ${this.tally.games} games, ${formatLlr(state)}; ` +
                'no new games are started',
        );
    }

    // The closing lines; returns the number of forfeits.
    summary() {
        const { tally, config } = this;
        const names = this.names;
        const record = `+${tally.wins} -${tally.losses} =${tally.draws}`;
        this.out(
            `Score of ${names[0]} (engine1) vs ${names[1]} (engine2): ` +
                `${record}, ${tally.points}-${tally.games - tally.points} in ${tally.games} games`,
        );
        if (tally.games > 0) {
            this.out(
                `Elo difference: ${formatElo(tally.elo())} (95%, logistic, from the ` +
                    `win/draw/loss counts), score ${percent(tally.points, tally.games)}, ` +
                    `draws ${percent(tally.draws, tally.games)}`,
            );
        }
        const pairElo = tally.pairElo();
        if (pairElo) {
            this.out(
                `Game pairs (engine1's points 0, 1/2, 1, 3/2, 2): ${tally.pairs.join(' ')}; ` +
                    `Elo ${formatElo(pairElo)} (95%, logistic, pentanomial)`,
            );
        }
        if (config.sprt) {
            const state = tally.sprt(config.sprt);
            const verdict = this.decision
                ? `${this.decision.decision} accepted after ${this.decision.games} games`
                : state.decision
                  ? `${state.decision} accepted`
                  : 'no decision yet';
            this.out(`${describeSprt(config.sprt)}: ${formatLlr(state)}, ${verdict}`);
        }
        this.pvTally.engines.forEach((counts, i) => {
            const verdict = counts.received > 0 && counts.illegal === 0 ? ', all legal' : '';
            this.out(
                `PVs from engine${i + 1} (${names[i]}): ${counts.received} received, ` +
                    `${counts.illegal} illegal, ${counts.unreadable} unreadable${verdict}`,
            );
        });
        tally.forfeits.forEach((list, i) => {
            const text = list.map((f) => `game ${f.round}: ${f.reason}`);
            const details = list.length ? ` (${text.join('; ')})` : '';
            this.out(`Forfeits by engine${i + 1}: ${list.length}${details}`);
        });
        if (config.pgnFile) this.out(`Games written to ${config.pgnFile}`);
        return tally.forfeits[0].length + tally.forfeits[1].length;
    }

    async run() {
        const workers = Math.min(this.config.concurrency, this.config.games);
        this.running = Promise.all(
            Array.from({ length: workers }, (_, slot) => this.worker(slot + 1)),
        );
        await this.running;
        return this.finish();
    }

    // No game is started or counted from now on; the caller ends the engines' processes.
    interrupt() {
        this.stopped = true;
        this.interrupted = true;
    }

    // Ends an interrupted match once its games have given up (or after a few seconds if an
    // engine's end is not seen): the summary, the files closed. Returns the forfeits.
    async settle() {
        const grace = new Promise((resolve) => setTimeout(resolve, SETTLE_MILLIS).unref());
        await Promise.race([(this.running ?? Promise.resolve()).catch(() => {}), grace]);
        return this.finish();
    }

    // Ends the match where it stands: the summary, the files closed. Returns the forfeits;
    // every caller waits for the same end.
    finish() {
        this.ending ??= this.end();
        return this.ending;
    }

    async end() {
        if (this.pgn) fs.closeSync(this.pgn);
        this.pgn = null;
        await this.pvChecker.close();
        const forfeitCount = this.summary();
        if (this.logStream) await new Promise((resolve) => this.logStream.end(resolve));
        return forfeitCount;
    }
}
