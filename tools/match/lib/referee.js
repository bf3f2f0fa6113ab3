// The rules side of a match, all decided by chess.js: is an engine's move legal, and is the
// game over after it.
import { Chess } from 'chess.js';

const COORDINATE_MOVE = /^[a-h][1-8][a-h][1-8][nbrq]?$/;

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
        const legal = this.board.moves({ verbose: true }).find((move) => move.lan === text);
        if (!legal) return { fault: `illegal move ${text} in ${this.board.fen()}` };
        return this.accept(legal);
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
