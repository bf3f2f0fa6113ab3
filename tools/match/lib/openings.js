// Opening positions from an EPD file: one position a line, placement, side to move, castling
// and en passant, then optional operations ("hmvc 3; fmvn 12; id ...;"). A full FEN line (with
// the two counters) is read as well. Blank lines and lines starting with # are skipped.
import fs from 'node:fs';
import { Chess } from 'chess.js';
import { CHESS960_POSITIONS, startFen } from './chess960.js';

function counters(operations) {
    const found = { halfmove: 0, fullmove: 1 };
    for (const operation of operations.split(';')) {
        const [code, value] = operation.trim().split(/\s+/);
        if (code === 'hmvc' && /^\d+$/.test(value)) found.halfmove = Number(value);
        if (code === 'fmvn' && /^[1-9]\d*$/.test(value)) found.fullmove = Number(value);
    }
    return found;
}

// One line to a FEN, or throws with the reason; with `check`, chess.js must accept it.
export function epdToFen(line, check = true) {
    const fields = line.trim().split(/\s+/);
    if (fields.length < 4) throw new Error('needs placement, side, castling and en passant');
    const [placement, side, castling, enPassant, ...rest] = fields;
    let fen;
    if (rest.length >= 2 && /^\d+$/.test(rest[0]) && /^\d+$/.test(rest[1])) {
        fen = [placement, side, castling, enPassant, rest[0], rest[1]].join(' ');
    } else {
        const { halfmove, fullmove } = counters(rest.join(' '));
        fen = [placement, side, castling, enPassant, halfmove, fullmove].join(' ');
    }
    // chess.js is the referee: a position it refuses cannot be played.
    if (check) new Chess(fen);
    return fen;
}

// [{ fen, number, line }] in file order: number counts the positions from 1, line is where
// the position stands in the file.
export function readOpenings(file, { check = true } = {}) {
    const text = fs.readFileSync(file, 'utf8');
    const openings = [];
    text.split('\n').forEach((raw, i) => {
        const line = raw.trim();
        if (line === '' || line.startsWith('#')) return;
        try {
            openings.push({ fen: epdToFen(line, check), number: openings.length + 1, line: i + 1 });
        } catch (err) {
            throw new Error(`${file}:${i + 1}: ${err.message}`);
        }
    });
    if (openings.length === 0) throw new Error(`${file}: no positions`);
    return openings;
}

// The start positions of Fischer random chess, numbered as the standard numbering has them.
export function chess960Openings() {
    return Array.from({ length: CHESS960_POSITIONS }, (_, number) => ({
        fen: startFen(number),
        number,
        line: null,
    }));
}

// A small seeded generator (mulberry32), so that a shuffled order (or a tuning run) can be
// replayed.
export function seededRandom(seed) {
    let state = seed >>> 0;
    return () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

// The openings in a Fisher-Yates order drawn from the seed.
export function shuffled(openings, seed) {
    const random = seededRandom(seed);
    const order = openings.slice();
    for (let i = order.length - 1; i > 0; i--) {
        const j = Math.floor(random() * (i + 1));
        [order[i], order[j]] = [order[j], order[i]];
    }
    return order;
}

// Which opening and colours game `index` (0-based) gets: games 2k and 2k+1 share opening k
// (cycling through the list), engine 1 has White in the first of them.
export function gamePlan(index, openings) {
    const pair = Math.floor(index / 2);
    const opening = openings ? openings[pair % openings.length] : null;
    return { pair, opening, engine1White: index % 2 === 0 };
}
