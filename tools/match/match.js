#!/usr/bin/env node
// Plays a match between two engines, each speaking UCI or XBoard (--proto1, --proto2), at
// standard chess or Chess960 (--variant fischerandom), with the runner as the referee (chess.js
// for the rules): every move is checked against the legal moves, the game's end is decided by
// the rules, and the runner keeps the clocks itself. Openings come from an EPD file, each
// played twice with colours swapped; the score comes with an Elo estimate, and a sequential
// test can end the match early. Games are written as PGN.
//
//   node match.js --engine1 build/korvalen --engine2 /usr/games/stockfish \
//       --option2 UCI_LimitStrength=true --option2 UCI_Elo=1500 --option2 Threads=1 \
//       --openings OPENINGS.epd --games 20 --tc 10+0.1 --pgn games.pgn
//
// Exit status: 0 when every game ended by the rules or by adjudication, 1 when at least one
// game was lost by a forfeit (time, illegal move, crash, no answer), 2 for a usage error.
import os from 'node:os';
import { killAllEngines } from './lib/engine-process.js';
import { Match } from './lib/match-runner.js';
import { readConfig } from './lib/config.js';

const match = new Match(readConfig(process.argv.slice(2)));

// Whatever ends the runner, the engines must not outlive it; an interrupted match still says
// how it stood.
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.on(signal, () => {
        match.interrupt();
        killAllEngines();
        console.log(`Interrupted by ${signal}`);
        match.settle().finally(() => process.exit(128 + os.constants.signals[signal]));
    });
}
process.on('exit', killAllEngines);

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
