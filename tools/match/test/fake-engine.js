#!/usr/bin/env node
// An engine that misbehaves on purpose, to show that the runner catches it. It speaks UCI,
// or XBoard with --xboard (then --features "..." replaces the features it announces, and
// --features none announces nothing, like a first-version engine).
//   node fake-engine.js [--xboard] [--features TEXT] MODE [AT] [ARG]
// It plays the first legal move, except at its AT-th move (default 1; 0 for every move),
// where MODE decides:
//   fine     always plays properly          illegal  answers e1e8 (never legal)
//   null     answers 0000                   garbage  answers "xyz"
//   bare     answers "bestmove" alone       crash    exits with status 3
//   hang     never answers (and stays deaf to quit, and keeps a child process alive)
//   slow     waits ARG ms before answering
//   silent   never says uciok
//   badpv    plays properly but sends a PV whose second move is not legal
//   refuse   (XBoard) calls the opponent's move illegal
//   claim    (XBoard) declares a draw instead of moving
//   resign   (XBoard) resigns
// It prints a banner and a prompt (no newline) first, like an engine with a console.
// With FAKE_PID_FILE set it appends its pid and its child's pid there; with FAKE_TRANSCRIPT
// set it appends every line it reads there.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import readline from 'node:readline';
import { Chess } from 'chess.js';

const args = process.argv.slice(2);
const xboard = args[0] === '--xboard';
if (xboard) args.shift();
let features = 'myname="FakeX" ping=1 setboard=1 usermove=1 done=1';
if (args[0] === '--features') {
    args.shift();
    features = args.shift();
}
const [mode = 'fine', atText = '1', arg = '0'] = args;
const at = Number(atText);
let moveCount = 0;
let board = new Chess();
let deaf = false;
const xb = { forced: true, editing: false, editBlack: false, san: /san=1/.test(features) };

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

function playText(text) {
    const move = board.moves({ verbose: true }).find((m) => m.lan === text || m.san === text);
    if (!move) return false;
    board.move(move);
    return true;
}

function setPosition(tokens) {
    const movesAt = tokens.indexOf('moves') < 0 ? tokens.length : tokens.indexOf('moves');
    board = tokens[1] === 'fen' ? new Chess(tokens.slice(2, movesAt).join(' ')) : new Chess();
    for (const text of tokens.slice(movesAt + 1)) {
        if (!playText(text)) throw new Error(`fake engine got an illegal move ${text}`);
    }
}

function firstLegal() {
    const moves = board.moves({ verbose: true });
    return moves.length ? moves[0] : null;
}

// The move and a PV: the move alone, or with an illegal second move (the same move again).
function thought() {
    const move = firstLegal();
    const text = move ? (xb.san && xboard ? move.san : move.lan) : '0000';
    const pv = mode === 'badpv' && misbehavesNow() ? `${text} ${text}` : text;
    return { text, pv };
}

function misbehavesNow() {
    return at === 0 || moveCount === at;
}

// What the engine answers instead of a move, or null to answer properly.
function misbehaviour() {
    if (mode === 'fine' || mode === 'badpv' || !misbehavesNow()) return null;
    const answer = xboard ? 'move' : 'bestmove';
    switch (mode) {
        case 'illegal':
            return `${answer} e1e8`;
        case 'null':
            return `${answer} 0000`;
        case 'garbage':
            return `${answer} xyz`;
        case 'bare':
            return answer;
        case 'claim':
            return '1/2-1/2 {Draw by repetition}';
        case 'resign':
            return 'resign';
        case 'crash':
            return process.exit(3);
        case 'hang':
            deaf = true;
            process.on('SIGTERM', () => {});
            return '';
        default:
            return null;
    }
}

function answerMove() {
    moveCount += 1;
    const { text, pv } = thought();
    say(xboard ? `1 12 0 20 ${pv}` : `info depth 1 score cp 12 nodes 20 pv ${pv}`);
    const wrong = misbehaviour();
    if (wrong !== null) {
        if (wrong) say(wrong);
        return;
    }
    const reply = () => {
        if (xboard) {
            playText(text);
            say(`move ${text}`);
        } else {
            say(`bestmove ${text}`);
        }
    };
    if (mode === 'slow' && misbehavesNow()) setTimeout(reply, Number(arg));
    else reply();
}

function uciLine(tokens) {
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
            answerMove();
            return;
        case 'quit':
            process.exit(0);
    }
}

// Edit mode: "#" clears, "c" switches to Black, "Pa2" puts a piece, "." leaves.
function editLine(word) {
    if (word === '.') {
        xb.editing = false;
        return;
    }
    if (word === '#') {
        for (const row of board.board())
            for (const piece of row) if (piece) board.remove(piece.square);
        return;
    }
    if (word === 'c') {
        xb.editBlack = true;
        return;
    }
    const color = xb.editBlack ? 'b' : 'w';
    board.put({ type: word[0].toLowerCase(), color }, word.slice(1));
}

function xboardLine(tokens, line) {
    if (xb.editing) return editLine(tokens[0]);
    switch (tokens[0]) {
        case 'protover':
            if (mode !== 'silent' && features !== 'none') say(`feature ${features}`);
            return;
        case 'new':
            board = new Chess();
            xb.forced = false;
            return;
        case 'force':
            xb.forced = true;
            return;
        case 'setboard':
            board = new Chess(line.trim().slice('setboard '.length));
            return;
        case 'edit':
            xb.editing = true;
            xb.editBlack = false;
            return;
        case 'ping':
            say(`pong ${tokens[1]}`);
            return;
        case 'go':
            xb.forced = false;
            answerMove();
            return;
        case 'quit':
            process.exit(0);
            return;
        case 'usermove':
            return xboardMove(tokens[1]);
        case 'xboard':
        case 'accepted':
        case 'rejected':
        case 'easy':
        case 'post':
        case 'level':
        case 'st':
        case 'sd':
        case 'time':
        case 'otim':
        case 'result':
        case 'option':
            return;
        default:
            if (/usermove=1/.test(features)) return say(`Error (unknown command): ${tokens[0]}`);
            return xboardMove(tokens[0]);
    }
}

function xboardMove(text) {
    if (mode === 'refuse' && moveCount + 1 === at) return say(`Illegal move: ${text}`);
    if (!playText(text)) return say(`Illegal move: ${text}`);
    if (!xb.forced) answerMove();
}

if (process.env.FAKE_TRANSCRIPT) fs.appendFileSync(process.env.FAKE_TRANSCRIPT, '');
const input = readline.createInterface({ input: process.stdin });
input.on('line', (line) => {
    if (process.env.FAKE_TRANSCRIPT) fs.appendFileSync(process.env.FAKE_TRANSCRIPT, `${line}\n`);
    const tokens = line.trim().split(/\s+/);
    if (deaf) return;
    if (xboard) xboardLine(tokens, line);
    else uciLine(tokens);
});
input.on('close', () => {
    if (!deaf) process.exit(0);
});
