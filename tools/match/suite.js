#!/usr/bin/env node
// Runs a UCI engine over a test suite of EPD positions ("bm" or "am" moves in standard
// notation) at a fixed time a position, and prints what it solved and the total.
//
//   node suite.js --engine ../../build/korvalen --suite ../../tests/data/wac.epd \
//       --movetime 500 [--concurrency 3] [--option Threads=1]
//
// A position counts as solved when the engine's bestmove is one of its "bm" moves (and none of
// its "am" moves). Exit status: 0 after a run, 2 for a usage error.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import readline from 'node:readline';
import { pathToFileURL } from 'node:url';
import { Chess } from 'chess.js';

const USAGE = `usage: node suite.js --engine CMD --suite FILE.epd [options]
  --engine CMD        the UCI engine (run by /bin/sh)
  --suite FILE        the positions, one EPD record a line; a position is solved when the
                      engine's move is one of its "bm" moves and none of its "am" moves
  --movetime MS       time a position (default 500)
  --concurrency N     engines at once (default 1)
  --option N=V        an option of the engine (repeatable)
  --verbose           one line a position, solved or not; without it only the ids missed
  --help              print this help`;

function readArgs(argv) {
    const args = { movetime: 500, concurrency: 1, options: [], verbose: false };
    for (let i = 0; i < argv.length; i++) {
        const flag = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) throw new Error(`${flag} needs a value`);
            return argv[++i];
        };
        if (flag === '--engine') args.engine = value();
        else if (flag === '--suite') args.suite = value();
        else if (flag === '--movetime') args.movetime = Number(value());
        else if (flag === '--concurrency') args.concurrency = Number(value());
        else if (flag === '--option') args.options.push(value().split('='));
        else if (flag === '--verbose') args.verbose = true;
        else if (flag === '--help') return { help: true };
        else throw new Error(`unknown option ${flag}`);
    }
    if (!args.engine || !args.suite) throw new Error('--engine and --suite are needed');
    if (!(args.movetime > 0) || !(args.concurrency >= 1)) throw new Error('bad number');
    return args;
}

// One EPD record: the position and its best and avoided moves in coordinate notation.
export function parseRecord(line) {
    const fields = line.trim().split(/\s+/);
    if (fields.length < 4) return undefined;
    const fen = `${fields.slice(0, 4).join(' ')} 0 1`;
    const operations = fields.slice(4).join(' ');
    const id = /id\s+"([^"]*)"/.exec(operations)?.[1] ?? '';
    const movesOf = (opcode) => {
        const found = new RegExp(`(?:^|;)\\s*${opcode}\\s+([^;]*)`).exec(operations);
        if (!found) return [];
        return found[1].trim().split(/\s+/).map((san) => coordinateMove(fen, san));
    };
    return { fen, id, best: movesOf('bm'), avoid: movesOf('am') };
}

function coordinateMove(fen, san) {
    const move = new Chess(fen).move(san);
    return move.from + move.to + (move.promotion ?? '');
}

class Engine {
    constructor(command, options) {
        this.process = spawn('/bin/sh', ['-c', command], { stdio: ['pipe', 'pipe', 'ignore'] });
        this.waiting = undefined;
        readline.createInterface({ input: this.process.stdout }).on('line', (line) => {
            if (this.waiting && this.waiting.test(line)) this.waiting.resolve(line);
        });
        this.send('uci');
        for (const [name, value] of options) this.send(`setoption name ${name} value ${value}`);
    }
    send(text) {
        this.process.stdin.write(`${text}\n`);
    }
    answer(text, pattern) {
        return new Promise((resolve) => {
            this.waiting = { test: (line) => pattern.test(line), resolve };
            this.send(text);
        });
    }
    async solve(record, movetime) {
        await this.answer('ucinewgame\nisready', /^readyok/);
        this.send(`position fen ${record.fen}`);
        const line = await this.answer(`go movetime ${movetime}`, /^bestmove /);
        const move = line.split(/\s+/)[1];
        const solved =
            (record.best.length === 0 || record.best.includes(move)) &&
            !record.avoid.includes(move);
        return { move, solved };
    }
    quit() {
        this.send('quit');
    }
}

async function main() {
    let args;
    try {
        args = readArgs(process.argv.slice(2));
    } catch (error) {
        console.error(`${error.message}\n${USAGE}`);
        process.exit(2);
    }
    if (args.help) {
        console.log(USAGE);
        return;
    }
    const records = fs
        .readFileSync(args.suite, 'utf8')
        .split('\n')
        .filter((line) => line.trim() !== '')
        .map(parseRecord)
        .filter(Boolean);
    const results = new Array(records.length);
    let next = 0;
    const worker = async () => {
        const engine = new Engine(args.engine, args.options);
        while (next < records.length) {
            const index = next++;
            results[index] = await engine.solve(records[index], args.movetime);
            if (args.verbose) {
                const { id } = records[index];
                const { move, solved } = results[index];
                console.log(`${solved ? 'ok  ' : 'MISS'} ${id} ${move}`);
            }
        }
        engine.quit();
    };
    await Promise.all(Array.from({ length: args.concurrency }, worker));
    const missed = records.filter((_, i) => !results[i].solved).map((record) => record.id);
    const solvedCount = records.length - missed.length;
    console.log(`missed: ${missed.join(' ') || 'none'}`);
    console.log(`solved ${solvedCount} of ${records.length} at ${args.movetime} ms`);
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) main();
