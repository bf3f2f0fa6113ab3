#!/usr/bin/env node
// Counts perft of the 960 Fischer random start positions with korvalen-perft (the game model's
// generator and, with --bitboard, the full engine's) and with Stockfish (UCI_Chess960, go
// perft), and prints every position whose counts differ, then a summary. Not part of the
// tests: it takes a few minutes and needs Stockfish.
import { execFileSync, spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { startFen } from '../match/lib/chess960.js';

const USAGE = `usage: node tools/perft/compare-chess960.mjs [--depth N] [--perft PATH] [--stockfish PATH]
       [--first N] [--last N]
  --depth N          the perft depth (default 4)
  --perft PATH       korvalen-perft (default ./build/korvalen-perft)
  --stockfish PATH   Stockfish (default /usr/games/stockfish)
  --first N          the number of the first start position counted (default 0; 518 is
                     standard chess)
  --last N           the number of the last (default 959)
  --help             print this help`;

if (process.argv.includes('--help')) {
    console.log(USAGE);
    process.exit(0);
}

function option(name, fallback) {
    const at = process.argv.indexOf(name);
    return at >= 0 ? process.argv[at + 1] : fallback;
}

const depth = Number(option('--depth', '4'));
const perft = option('--perft', './build/korvalen-perft');
const stockfishPath = option('--stockfish', '/usr/games/stockfish');
const first = Number(option('--first', '0'));
const last = Number(option('--last', '959'));

function korvalenCount(fen, extra) {
    const output = execFileSync(perft, [...extra, String(depth), fen], {
        encoding: 'utf8',
        stdio: ['ignore', 'pipe', 'ignore'],
    });
    return Number(/Nodes searched: (\d+)/.exec(output)[1]);
}

// One Stockfish process counts every position in turn.
async function stockfishCounts(fens) {
    const engine = spawn(stockfishPath, [], {
        stdio: ['pipe', 'pipe', 'ignore'],
    });
    const lines = createInterface({ input: engine.stdout });
    const counts = [];
    const done = new Promise((resolve) => {
        lines.on('line', (line) => {
            const found = /^Nodes searched: (\d+)/.exec(line);
            if (!found) return;
            counts.push(Number(found[1]));
            if (counts.length === fens.length) resolve();
        });
    });
    engine.stdin.write('uci\nsetoption name UCI_Chess960 value true\n');
    for (const fen of fens) engine.stdin.write(`position fen ${fen}\ngo perft ${depth}\n`);
    await done;
    engine.stdin.end('quit\n');
    return counts;
}

const numbers = [];
for (let n = first; n <= last; ++n) numbers.push(n);
const fens = numbers.map(startFen);
const theirs = await stockfishCounts(fens);
let differ = 0;
let leaves = 0;
numbers.forEach((n, i) => {
    const model = korvalenCount(fens[i], ['--chess960']);
    const bitboard = korvalenCount(fens[i], ['--chess960', '--bitboard']);
    leaves += theirs[i];
    if (model !== theirs[i] || bitboard !== theirs[i]) {
        ++differ;
        console.log(
            `DIFFER ${n} ${fens[i]}: model ${model} bitboard ${bitboard} stockfish ${theirs[i]}`,
        );
    }
});
console.log(
    `${numbers.length} positions at depth ${depth}, ${leaves} leaves: ` +
        `${numbers.length - differ} the same, ${differ} differ`,
);
process.exit(differ === 0 ? 0 : 1);
