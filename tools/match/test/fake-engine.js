#!/usr/bin/env node
// A UCI engine that misbehaves on purpose, to show that the runner catches it.
//   node fake-engine.js MODE [AT] [ARG]
// It plays the first legal move, except at its AT-th "go" (default 1), where MODE decides:
//   fine     always plays properly          illegal  answers e1e8 (never legal)
//   null     answers 0000                   garbage  answers "bestmove xyz"
//   bare     answers "bestmove" alone       crash    exits with status 3
//   hang     never answers (and stays deaf to quit, and keeps a child process alive)
//   slow     waits ARG ms before answering
//   silent   never says uciok
// It prints a banner and a prompt (no newline) before answering "uci", like an engine with a
// console.
// With FAKE_PID_FILE set it appends its pid and its child's pid there.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import readline from 'node:readline';
import { Chess } from 'chess.js';

const [mode = 'fine', atText = '1', arg = '0'] = process.argv.slice(2);
const at = Number(atText);
let goCount = 0;
let board = new Chess();
let deaf = false;

function say(line) {
    process.stdout.write(`${line}\n`);
}

if (process.env.FAKE_PID_FILE) {
    let pids = `${process.pid}\n`;
    if (mode === 'hang') {
        const child = spawn('sleep', ['300'], { stdio: 'ignore' });
        pids += `${child.pid}\n`;
    }
    fs.appendFileSync(process.env.FAKE_PID_FILE, pids);
}

say('Fake engine 1.0, a test double');
process.stdout.write('mode? ');

function setPosition(tokens) {
    const movesAt = tokens.indexOf('moves') < 0 ? tokens.length : tokens.indexOf('moves');
    board = tokens[1] === 'fen' ? new Chess(tokens.slice(2, movesAt).join(' ')) : new Chess();
    for (const text of tokens.slice(movesAt + 1)) {
        const move = board.moves({ verbose: true }).find((m) => m.lan === text);
        if (!move) throw new Error(`fake engine got an illegal move ${text}`);
        board.move(move);
    }
}

function firstLegal() {
    const moves = board.moves({ verbose: true });
    return moves.length ? moves[0].lan : '0000';
}

function go() {
    goCount += 1;
    if (goCount !== at || mode === 'fine') return say(`bestmove ${firstLegal()}`);
    switch (mode) {
        case 'illegal':
            return say('bestmove e1e8');
        case 'null':
            return say('bestmove 0000');
        case 'garbage':
            return say('bestmove xyz');
        case 'bare':
            return say('bestmove');
        case 'crash':
            return process.exit(3);
        case 'hang':
            deaf = true;
            process.on('SIGTERM', () => {});
            return undefined;
        case 'slow':
            return setTimeout(() => say(`bestmove ${firstLegal()}`), Number(arg));
        default:
            return say(`bestmove ${firstLegal()}`);
    }
}

const input = readline.createInterface({ input: process.stdin });
input.on('line', (line) => {
    const tokens = line.trim().split(/\s+/);
    if (deaf) return;
    switch (tokens[0]) {
        case 'uci':
            if (mode === 'silent') return;
            say('id name Fake');
            say('option name Style type string default plain');
            say('uciok');
            return;
        case 'isready':
            say('readyok');
            return;
        case 'position':
            setPosition(tokens);
            return;
        case 'go':
            say('info depth 1 score cp 12 nodes 20 pv e2e4');
            go();
            return;
        case 'quit':
            process.exit(0);
    }
});
input.on('close', () => {
    if (!deaf) process.exit(0);
});
