// One game between two engines from an opening position, refereed by chess.js, with the
// clocks kept by the runner. An engine forfeits for an illegal or unparseable move, for a null
// move while moves exist, for a crash and for a move over its time.
import { EngineError } from './engine-process.js';
import { Referee } from './referee.js';
import { Clocks } from './time-control.js';

export const OTHER = { white: 'black', black: 'white' };
export const WIN = { white: '1-0', black: '0-1' };
const CAPITAL = { white: 'White', black: 'Black' };

function formatScore(info) {
    if (info.mate !== undefined) return `${info.mate > 0 ? '+' : '-'}M${Math.abs(info.mate)}`;
    if (info.cp === undefined) return null;
    const pawns = info.cp / 100;
    return `${pawns > 0 ? '+' : ''}${pawns.toFixed(2)}`;
}

function moveComment(info, elapsedMs) {
    const score = formatScore(info);
    const seconds = `${(elapsedMs / 1000).toFixed(3)}s`;
    if (score === null) return seconds;
    return info.depth ? `${score}/${info.depth} ${seconds}` : `${score} ${seconds}`;
}

// Keeps the score and depth of the engine's latest thinking line and every PV it sent.
function thinkingCollector(engine) {
    const info = {};
    const pvs = [];
    const listen = (tokens) => {
        const thought = engine.parseThinking(tokens);
        if (!thought) return;
        for (const key of ['depth', 'cp', 'mate']) {
            if (thought[key] !== undefined) info[key] = thought[key];
        }
        if (thought.cp !== undefined) delete info.mate;
        if (thought.mate !== undefined) delete info.cp;
        if (thought.pv && thought.pv.length) pvs.push(thought.pv);
    };
    return { info, pvs, listen };
}

// Makes sure an engine is running and ready for a new game. An engine that forfeited the
// previous game is started afresh, since it may still be thinking or be out of step.
async function prepare(engine, config, referee) {
    if (!engine.alive || engine.needsRestart) {
        await engine.stop();
        engine.needsRestart = false;
        await engine.start({ handshakeMs: config.handshakeMs });
    }
    await engine.newGame({ timeoutMs: config.handshakeMs, referee, control: config.control });
}

// players: { white, black } engines; startFen: the opening or undefined; onStart() is called
// when both engines are ready, onThinking(engine, fen, pvs) with the PVs an engine sent for
// each of its moves; makeReferee(startFen) the rules of the game (chess.js's by default; a
// referee with refresh() is asked about each position before it is used). Returns what the
// summary and the PGN need.
export async function playGame({
    players,
    startFen,
    config,
    onStart = () => {},
    onThinking = () => {},
    makeReferee = (fen) => new Referee(fen),
}) {
    const referee = makeReferee(startFen);
    if (referee.refresh) await referee.refresh();
    const clocks = new Clocks(config.control, config.graceMs);
    const moves = [];
    const started = Date.now();
    const finish = (result, termination, reason, forfeitedBy = null) => {
        for (const side of ['white', 'black']) {
            if (players[side].alive) players[side].gameOver(result, reason);
        }
        return {
            result,
            termination,
            reason,
            forfeitedBy,
            moves,
            startFen: referee.startFen,
            firstMove: { number: referee.startMoveNumber, black: referee.startsWithBlack },
            fullMoves: referee.fullMoves,
            seconds: (Date.now() - started) / 1000,
        };
    };
    const forfeit = (side, termination, what) => {
        players[side].needsRestart = true;
        return finish(WIN[OTHER[side]], termination, `${CAPITAL[side]} forfeits: ${what}`, side);
    };

    for (const side of ['white', 'black']) {
        try {
            await prepare(players[side], config, referee);
        } catch (err) {
            if (!(err instanceof EngineError)) throw err;
            return forfeit(side, 'abandoned', `engine ${err.message}`);
        }
    }
    onStart();

    for (;;) {
        const side = referee.sideToMove;
        const engine = players[side];
        const { info, pvs, listen } = thinkingCollector(engine);
        const limitMs = clocks.limitMs(side, config.hangMs);
        const timeoutText = clocks.timeoutText(side, config.hangMs, engine.answerName);
        const fen = referee.fen();
        let answer;
        try {
            answer = await engine.think({ referee, clocks, side, limitMs, onLine: listen });
        } catch (err) {
            if (!(err instanceof EngineError)) throw err;
            if (err.kind === 'exit') return forfeit(side, 'abandoned', `engine ${err.message}`);
            const termination = config.control.kind === 'depth' ? 'abandoned' : 'time forfeit';
            return forfeit(side, termination, timeoutText);
        }
        onThinking(engine, fen, pvs);
        const lateness = clocks.charge(side, answer.elapsedMs);
        if (lateness) return forfeit(side, 'time forfeit', lateness);
        if (answer.resigns || answer.claim?.startsWith(`${WIN[OTHER[side]]} `)) {
            return finish(WIN[OTHER[side]], 'normal', `${CAPITAL[side]} resigns`);
        }
        if (answer.claim) {
            return forfeit(side, 'rules infraction', `claims "${answer.claim}" in a game going on`);
        }
        if (answer.refused) {
            const last = referee.uciMoves[referee.uciMoves.length - 1];
            const what = `answered the legal move ${last} with "${answer.refused}"`;
            return forfeit(side, 'rules infraction', what);
        }
        const played = engine.playOn(referee, answer.move);
        if (played.fault) return forfeit(side, 'rules infraction', played.fault);
        if (referee.refresh) await referee.refresh();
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
