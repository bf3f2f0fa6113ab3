// The rules side of a Fischer random game, which chess.js does not know: Stockfish (with
// UCI_Chess960) lists the legal moves (go perft 1) and prints the position (d: its FEN and the
// pieces that give check) after every move. Mate and stalemate follow from those; repetition,
// the fifty-move rule and insufficient material are judged here from the FENs. Castling is
// written as the king taking its own rook (e1h1), as UCI_Chess960 has it. The same interface
// as Referee, with refresh() awaited before the first move and after each one.
import { EngineProcess } from './engine-process.js';

const COORDINATE_MOVE = /^[a-h][1-8][a-h][1-8][nbrq]?$/;
const REFEREE_TIMEOUT_MS = 30000;
const PIECE_LETTERS = 'NBRQK';

// The judge of every game of a match: one Stockfish process per game being played.
export class StockfishJudge extends EngineProcess {
    constructor(command, log = null) {
        super({ command, dir: process.cwd(), options: [], label: 'ref', log });
    }

    async start() {
        this.spawn();
        this.send('uci');
        await this.waitFor((tokens) => tokens[0] === 'uciok', REFEREE_TIMEOUT_MS, 'uciok');
        this.send('setoption name UCI_Chess960 value true');
        this.send('isready');
        await this.waitFor((tokens) => tokens[0] === 'readyok', REFEREE_TIMEOUT_MS, 'readyok');
    }

    // { fen, inCheck, moves } of the position the command sets up; the FEN comes from d
    // (answered at once), the moves from go perft 1 (each "e2e4: 1" line, then the total).
    async inspect(positionCommand) {
        const found = { fen: null, inCheck: false, moves: [] };
        this.lineListener = (tokens, line) => {
            if (tokens[0] === 'Fen:') found.fen = tokens.slice(1).join(' ');
            if (tokens[0] === 'Checkers:') found.inCheck = tokens.length > 1;
            const move = /^([a-h][1-8][a-h][1-8][nbrq]?): \d+$/.exec(line.trim());
            if (move) found.moves.push(move[1]);
        };
        try {
            this.send(positionCommand);
            this.send('d');
            this.send('go perft 1');
            await this.waitFor(
                (tokens) => tokens[0] === 'Nodes' && tokens[1] === 'searched:',
                REFEREE_TIMEOUT_MS,
                'perft count',
            );
        } finally {
            this.lineListener = null;
        }
        if (!found.fen) throw new Error(`the referee printed no FEN for "${positionCommand}"`);
        return found;
    }
}

// The squares of a FEN's placement: board['e1'] = 'K'.
function squaresOf(fen) {
    const board = {};
    fen.split(' ')[0]
        .split('/')
        .forEach((rank, row) => {
            let file = 0;
            for (const c of rank) {
                if (/\d/.test(c)) {
                    file += Number(c);
                } else {
                    board[`${'abcdefgh'[file]}${8 - row}`] = c;
                    file += 1;
                }
            }
        });
    return board;
}

// Kings alone, with one minor piece, or with bishops all on squares of one colour (as
// chess.js judges it).
export function insufficientMaterial(fen) {
    const pieces = Object.entries(squaresOf(fen)).filter(([, p]) => p.toUpperCase() !== 'K');
    if (pieces.length === 0) return true;
    if (pieces.length === 1) return /[nbNB]/.test(pieces[0][1]);
    if (!pieces.every(([, p]) => p.toUpperCase() === 'B')) return false;
    const colour = ([square]) => ('abcdefgh'.indexOf(square[0]) + Number(square[1])) % 2;
    return pieces.every((piece) => colour(piece) === colour(pieces[0]));
}

// The position for repetitions: placement, side, castling rights, en-passant square.
const repetitionKey = (fen) => fen.split(' ').slice(0, 4).join(' ');

export class Chess960Referee {
    constructor(startFen, judge) {
        this.startFen = startFen;
        this.judge = judge;
        this.uciMoves = [];
        this.sans = [];
        const fields = startFen.split(' ');
        this.startMoveNumber = Number(fields[5] ?? 1);
        this.startsWithBlack = fields[1] === 'b';
        this.seen = new Map();
        this.position = null;
    }

    get variant() {
        return 'fischerandom';
    }

    get sideToMove() {
        return this.position.fen.split(' ')[1] === 'w' ? 'white' : 'black';
    }

    fen() {
        return this.position.fen;
    }

    positionCommand() {
        const start = `position fen ${this.startFen}`;
        if (this.uciMoves.length === 0) return start;
        return `${start} moves ${this.uciMoves.join(' ')}`;
    }

    // Asks the judge about the position reached; before the first move and after each one,
    // whose SAN then gets its check or mate sign.
    async refresh() {
        this.position = await this.judge.inspect(this.positionCommand());
        const key = repetitionKey(this.position.fen);
        this.seen.set(key, (this.seen.get(key) ?? 0) + 1);
        if (this.lastMove && this.position.inCheck) {
            this.lastMove.san += this.position.moves.length > 0 ? '+' : '#';
            this.sans[this.sans.length - 1] = this.lastMove.san;
        }
    }

    play(text) {
        if (text === undefined) return { fault: 'bestmove without a move' };
        if (text === '0000' || text === '(none)') {
            return { fault: `bestmove ${text} while legal moves exist` };
        }
        if (!COORDINATE_MOVE.test(text)) return { fault: `unparseable move "${text}"` };
        if (!this.position.moves.includes(text)) {
            return { fault: `illegal move ${text} in ${this.position.fen}` };
        }
        return this.accept(text);
    }

    // XBoard engines: coordinates (castling as the king taking its rook) or O-O and O-O-O.
    playXboard(text) {
        const castles = /^([O0]-[O0](-[O0])?)[+#]?$/.exec(text);
        if (castles) {
            const move = this.castlingMove(castles[2] !== undefined);
            if (!move) return { fault: `illegal move ${text} in ${this.position.fen}` };
            return this.accept(move);
        }
        return this.play(text.replace(/[-=]/g, '').toLowerCase());
    }

    // The legal castling move of the side to move on that wing, or undefined.
    castlingMove(longSide) {
        const board = squaresOf(this.position.fen);
        const king = this.sideToMove === 'white' ? 'K' : 'k';
        const rook = this.sideToMove === 'white' ? 'R' : 'r';
        return this.position.moves.find((move) => {
            const [from, to] = [move.slice(0, 2), move.slice(2, 4)];
            if (board[from] !== king || board[to] !== rook) return false;
            return to[0] < from[0] === longSide;
        });
    }

    sanMoves() {
        return this.sans;
    }

    accept(text) {
        const san = this.san(text);
        this.uciMoves.push(text);
        this.sans.push(san);
        this.lastMove = { san, lan: text };
        return { move: this.lastMove };
    }

    // SAN without the check sign, which refresh() adds from the next position.
    san(text) {
        const board = squaresOf(this.position.fen);
        const [from, to, promotion] = [text.slice(0, 2), text.slice(2, 4), text.slice(4)];
        const piece = board[from].toUpperCase();
        const target = board[to];
        const ownPiece =
            target &&
            (target === target.toUpperCase()) === (board[from] === board[from].toUpperCase());
        if (piece === 'K' && ownPiece) return to[0] < from[0] ? 'O-O-O' : 'O-O';
        const capture = target !== undefined || (piece === 'P' && from[0] !== to[0]);
        if (piece === 'P') {
            return `${capture ? `${from[0]}x` : ''}${to}${promotion ? `=${promotion.toUpperCase()}` : ''}`;
        }
        const rivals = this.position.moves.filter(
            (move) =>
                move !== text && move.slice(2, 4) === to && board[move.slice(0, 2)] === board[from],
        );
        let origin = '';
        if (rivals.length > 0) {
            const sameFile = rivals.some((move) => move[0] === from[0]);
            const sameRank = rivals.some((move) => move[1] === from[1]);
            origin = !sameFile ? from[0] : !sameRank ? from[1] : from;
        }
        return `${PIECE_LETTERS.includes(piece) ? piece : ''}${origin}${capture ? 'x' : ''}${to}`;
    }

    outcome() {
        const { moves, inCheck, fen } = this.position;
        if (moves.length === 0) {
            if (inCheck) {
                return { result: this.sideToMove === 'white' ? '0-1' : '1-0', reason: 'checkmate' };
            }
            return { result: '1/2-1/2', reason: 'stalemate' };
        }
        if (insufficientMaterial(fen))
            return { result: '1/2-1/2', reason: 'insufficient material' };
        if (this.seen.get(repetitionKey(fen)) >= 3) {
            return { result: '1/2-1/2', reason: 'threefold repetition' };
        }
        if (Number(fen.split(' ')[4]) >= 100)
            return { result: '1/2-1/2', reason: 'fifty-move rule' };
        return null;
    }

    get fullMoves() {
        return Math.ceil((this.uciMoves.length + (this.startsWithBlack ? 1 : 0)) / 2);
    }
}
