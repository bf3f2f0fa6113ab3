// Checks the principal variations engines send while they think: each move of a PV must be
// legal after the moves before it, from the position the engine was thinking about. UCI PVs are
// in coordinate notation (e2e4, e7e8q) by the protocol's rules; XBoard post lines carry a PV in
// whatever notation the engine likes, so the checker reads coordinates, long algebraic (Nb8-c6,
// e7-e8=Q; a pawn reaching the last rank without a letter becomes a queen), SAN, and skips
// move numbers, "!" marks and remarks in brackets.
import { Chess } from 'chess.js';

const COORDINATE = /^[a-h][1-8][a-h][1-8][nbrq]?$/;
const LONG_ALGEBRAIC = /^([NBRQKP])?([a-h][1-8])[-x:]?([a-h][1-8])(?:=?([NBRQnbrq]))?$/;
const SAN = /^(?:[NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](?:=?[NBRQ])?|[O0]-[O0](?:-[O0])?)$/;
const NULL_MOVES = new Set(['--', '0000', '@@@@', 'null', 'pass']);

const FILES = 'abcdefgh';
const squareName = (x88) => `${FILES[x88 & 15]}${8 - (x88 >> 4)}`;

// chess.js builds the SAN and both FENs of every move it hands out, which costs about as
// much as all the legal moves of the next position; a PV check needs none of that. Its
// internal generator (the same one its public moves() uses) answers in a tenth of the time.
// The package is pinned; should these methods go away, the public ones take over.
const INTERNALS = ['_moves', '_makeMove', '_moveFromSan'].every(
    (name) => typeof Chess.prototype[name] === 'function',
);

// A board that plays moves given as coordinates or SAN, and says when they are not legal.
export class RulesBoard {
    constructor(fen, { fast = INTERNALS } = {}) {
        this.board = new Chess(fen);
        this.fast = fast;
    }

    // Plays the move with exactly this coordinate text; false when it is not legal.
    playCoordinate(text) {
        const from = text.slice(0, 2);
        if (this.fast) {
            const move = this.board
                ._moves({ legal: true, square: from })
                .find(
                    (m) => `${squareName(m.from)}${squareName(m.to)}${m.promotion ?? ''}` === text,
                );
            if (!move) return false;
            this.board._makeMove(move);
            return true;
        }
        const move = this.board.moves({ square: from, verbose: true }).find((m) => m.lan === text);
        if (!move) return false;
        this.board.move(move);
        return true;
    }

    // Plays a SAN move (chess.js's reading: it also takes over-disambiguated moves and 0-0).
    playSan(text) {
        if (this.fast) {
            const move = this.board._moveFromSan(text, false);
            if (!move) return false;
            this.board._makeMove(move);
            return true;
        }
        try {
            this.board.move(text);
            return true;
        } catch {
            return false;
        }
    }

    pieceAt(square) {
        return this.board.get(square)?.type;
    }
}

// The words of an XBoard PV that are meant as moves: move numbers ("12." "12..." "12.Nf3"),
// marks ("!", "?"), and anything in (), {}, [] or <> are dropped.
export function xboardPvWords(words) {
    const text = words
        .join(' ')
        .replace(/\([^)]*(\)|$)/g, ' ')
        .replace(/\{[^}]*(\}|$)/g, ' ')
        .replace(/\[[^\]]*(\]|$)/g, ' ')
        .replace(/<[^>]*(>|$)/g, ' ');
    return text
        .split(/\s+/)
        .map((word) => word.replace(/^\d+\.+/, ''))
        .filter((word) => word !== '' && !/^[.!?]+$/.test(word));
}

// Plays one XBoard PV word; returns null when it was legal, else { reason, unreadable }.
function playXboardWord(board, word) {
    const move = word.replace(/[+#!?]+$/, '');
    if (NULL_MOVES.has(move)) return { reason: 'a null move' };
    const long = LONG_ALGEBRAIC.exec(move);
    if (long) {
        const [, piece, from, to, promotion] = long;
        if (piece && piece.toLowerCase() !== board.pieceAt(from)) {
            return { reason: `not legal (no ${piece} on ${from})` };
        }
        const text = `${from}${to}${(promotion ?? '').toLowerCase()}`;
        if (board.playCoordinate(text)) return null;
        // A PV is for reading, and some engines (Fairy-Max) leave out the queen there.
        const promoting = !promotion && board.pieceAt(from) === 'p' && /[18]$/.test(to);
        return promoting && board.playCoordinate(`${text}q`) ? null : { reason: 'not legal' };
    }
    if (SAN.test(move)) return board.playSan(move) ? null : { reason: 'not legal' };
    return { reason: 'not a move', unreadable: true };
}

// Checks one PV from the position `fen`. protocol 'uci' wants exact coordinates; 'xboard'
// reads what the engine wrote. Returns { status: 'legal' | 'illegal' | 'unreadable', moves }
// and, unless legal, the 0-based index of the first bad word, the word and why.
export function checkPv(fen, words, protocol, options) {
    const board = new RulesBoard(fen, options);
    const moves = protocol === 'uci' ? words : xboardPvWords(words);
    for (let index = 0; index < moves.length; index++) {
        const word = moves[index];
        let fault = null;
        if (protocol === 'uci') {
            if (!COORDINATE.test(word)) fault = { reason: 'not a move in coordinate notation' };
            else if (!board.playCoordinate(word)) fault = { reason: 'not legal' };
        } else {
            fault = playXboardWord(board, word);
        }
        if (fault) {
            const status = fault.unreadable ? 'unreadable' : 'illegal';
            return { status, moves, index, word, reason: fault.reason };
        }
    }
    return { status: 'legal', moves };
}

// The verdict on each PV of a list; a line that comes again (one per bound or per depth) is
// checked once.
export function checkPvs(fen, pvs, protocol) {
    const seen = new Map();
    return pvs.map((words) => {
        const key = words.join(' ');
        if (!seen.has(key)) seen.set(key, checkPv(fen, words, protocol));
        return seen.get(key);
    });
}

// Counts, per engine, the PVs received and those with an illegal or unreadable move, and
// keeps the first few examples of each.
export class PvTally {
    constructor(engines = 2, examples = 3) {
        this.examples = examples;
        this.engines = Array.from({ length: engines }, () => ({
            received: 0,
            illegal: 0,
            unreadable: 0,
            samples: [],
        }));
    }

    // Counts the verdicts on an engine's PVs from one position; returns the faults worth
    // showing (the first few).
    record(engineIndex, fen, pvs, verdicts) {
        const counts = this.engines[engineIndex];
        const shown = [];
        verdicts.forEach((verdict, i) => {
            counts.received += 1;
            if (verdict.status === 'legal') return;
            counts[verdict.status] += 1;
            if (counts.samples.length < this.examples) {
                const sample = { fen, pv: pvs[i].join(' '), ...verdict };
                counts.samples.push(sample);
                shown.push(sample);
            }
        });
        return shown;
    }

    add(engineIndex, protocol, fen, pvs) {
        return this.record(engineIndex, fen, pvs, checkPvs(fen, pvs, protocol));
    }
}

export function describePvFault(sample) {
    const what = sample.status === 'illegal' ? 'illegal' : 'unreadable';
    return (
        `${what} PV in ${sample.fen}: "${sample.pv}"; move ${sample.index + 1} ` +
        `(${sample.word}) is ${sample.reason}`
    );
}
