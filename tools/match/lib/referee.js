// The rules side of a match, all decided by chess.js: is an engine's move legal, and is the
// game over after it.
import { Chess } from 'chess.js';

const COORDINATE_MOVE = /^[a-h][1-8][a-h][1-8][nbrq]?$/;

// SAN compared without check marks and without the "=" of a promotion.
function sameSan(a, b) {
    const plain = (san) => san.replace(/[+#=]/g, '');
    return plain(a) === plain(b);
}

export class Referee {
    // startFen: the opening position, or undefined for the standard start.
    constructor(startFen) {
        this.startFen = startFen ?? null;
        this.board = startFen ? new Chess(startFen) : new Chess();
        this.uciMoves = [];
        this.startMoveNumber = this.board.moveNumber();
        this.startsWithBlack = this.board.turn() === 'b';
    }

    get sideToMove() {
        return this.board.turn() === 'w' ? 'white' : 'black';
    }

    fen() {
        return this.board.fen();
    }

    positionCommand() {
        const start = this.startFen ? `position fen ${this.startFen}` : 'position startpos';
        if (this.uciMoves.length === 0) return start;
        return `${start} moves ${this.uciMoves.join(' ')}`;
    }

    // Checks the move text of a UCI bestmove and plays it. Returns { move } (chess.js's
    // verbose move, with .san) or { fault } describing why the engine forfeits. Matching
    // against the list of legal moves is exact: e7e8 without a promotion letter, or e2e4q, is
    // not accepted.
    play(text) {
        if (text === undefined) return { fault: 'bestmove without a move' };
        if (text === '0000' || text === '(none)') {
            return { fault: `bestmove ${text} while legal moves exist` };
        }
        if (!COORDINATE_MOVE.test(text)) return { fault: `unparseable move "${text}"` };
        const legal = this.legalFrom(text).find((move) => move.lan === text);
        if (!legal) return { fault: `illegal move ${text} in ${this.board.fen()}` };
        return this.accept(legal);
    }

    // The legal moves from the square a coordinate move starts on. chess.js builds SAN and
    // FENs for every move it lists, so all legal moves of a position take it milliseconds:
    // time in which the runner would read no engine's answer.
    legalFrom(coordinate) {
        return this.board.moves({ square: coordinate.slice(0, 2), verbose: true });
    }

    // Checks a move as XBoard engines write it and plays it: coordinates (e2e4, e7e8q, also
    // e7e8Q, e7e8=q, e2-e4) or SAN (Nf3, O-O, 0-0, exd8=Q+). Returns { move } or { fault }.
    playXboard(text) {
        const coordinate = text.replace(/[-=]/g, '').toLowerCase();
        if (COORDINATE_MOVE.test(coordinate)) {
            const legal = this.legalFrom(coordinate).find((m) => m.lan === coordinate);
            if (!legal) return { fault: `illegal move ${text} in ${this.board.fen()}` };
            return this.accept(legal);
        }
        if (!/^([NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](=?[NBRQ])?|[O0]-[O0](-[O0])?)[+#]?$/.test(text)) {
            return { fault: `unparseable move "${text}"` };
        }
        const san = text.replace(/0/g, 'O');
        const piece = san.startsWith('O') ? 'k' : /^[NBRQK]/.test(san) ? san[0].toLowerCase() : 'p';
        const legal = this.board.moves({ piece, verbose: true }).find((m) => sameSan(m.san, san));
        if (!legal) return { fault: `illegal move ${text} in ${this.board.fen()}` };
        return this.accept(legal);
    }

    // The moves so far in SAN, for engines that asked for it.
    sanMoves() {
        return this.board.history();
    }

    accept(legal) {
        this.board.move(legal);
        this.uciMoves.push(legal.lan);
        return { move: legal };
    }

    // The game's end by the rules, or null while it goes on: { result, reason } with the result
    // as PGN writes it.
    outcome() {
        const board = this.board;
        if (board.isCheckmate()) {
            return { result: board.turn() === 'w' ? '0-1' : '1-0', reason: 'checkmate' };
        }
        if (board.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
        if (board.isInsufficientMaterial()) {
            return { result: '1/2-1/2', reason: 'insufficient material' };
        }
        if (board.isThreefoldRepetition())
            return { result: '1/2-1/2', reason: 'threefold repetition' };
        if (board.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: 'fifty-move rule' };
        return null;
    }

    // Full moves played so far (a move by White alone counts as one).
    get fullMoves() {
        return Math.ceil((this.uciMoves.length + (this.startsWithBlack ? 1 : 0)) / 2);
    }
}
