// Fischer random chess in the runner: the start positions by their numbers, the referee that
// asks Stockfish for the legal moves (here a scripted judge), and, where Stockfish is
// installed, a short match of it against itself.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { backRank, startFen } from '../lib/chess960.js';
import { Chess960Referee, insufficientMaterial } from '../lib/chess960-referee.js';
import { pgnGames, runMatch } from './helpers.js';

const STOCKFISH = '/usr/games/stockfish';

test('the start positions follow the standard numbering', () => {
    assert.equal(backRank(518).join(''), 'RNBQKBNR');
    assert.equal(backRank(0).join(''), 'BBQNNRKR');
    assert.equal(backRank(959).join(''), 'RKRNNQBB');
    assert.equal(startFen(518), 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1');
    assert.equal(startFen(0), 'bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1');
    const seen = new Set();
    for (let n = 0; n < 960; n++) {
        const rank = backRank(n).join('');
        seen.add(rank);
        const bishops = [...rank].flatMap((piece, file) => (piece === 'B' ? [file % 2] : []));
        assert.notEqual(bishops[0], bishops[1], `${n} ${rank}: bishops on one colour`);
        assert.match(rank, /^[^R]*R[^K]*K[^R]*R[^R]*$/, `${n} ${rank}: king between the rooks`);
    }
    assert.equal(seen.size, 960);
    assert.throws(() => backRank(960));
});

// A judge that knows the positions a test walks through: command -> { fen, inCheck, moves }.
function scriptedJudge(positions) {
    return {
        async inspect(command) {
            const position = positions[command];
            if (!position) throw new Error(`no script for ${command}`);
            return position;
        },
    };
}

const START = '1r1k2r1/pppppppp/8/8/8/8/PPPPPPPP/1R1K2R1 w GBgb - 0 1';
const AFTER_CASTLING = '1r1k2r1/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 b gb - 1 1';

test('moves are those the judge lists, castling as the king taking its rook', async () => {
    const judge = scriptedJudge({
        [`position fen ${START}`]: {
            fen: START,
            inCheck: false,
            moves: ['d1g1', 'd1b1', 'd1c1', 'd1e1', 'g1f1', 'g1h1', 'a2a3'],
        },
        [`position fen ${START} moves d1g1`]: {
            fen: AFTER_CASTLING,
            inCheck: false,
            moves: ['a7a6'],
        },
    });
    const referee = new Chess960Referee(START, judge);
    await referee.refresh();
    assert.equal(referee.sideToMove, 'white');
    assert.match(referee.play('e1g1').fault, /^illegal move e1g1 in /);
    assert.match(referee.play('O-O').fault, /^unparseable move "O-O"/);
    assert.match(referee.play('0000').fault, /while legal moves exist/);
    assert.equal(referee.playXboard('O-O').move.lan, 'd1g1');
    assert.equal(referee.sanMoves()[0], 'O-O');
    await referee.refresh();
    assert.equal(referee.sideToMove, 'black');
    assert.equal(referee.positionCommand(), `position fen ${START} moves d1g1`);
    assert.equal(referee.outcome(), null);

    const other = new Chess960Referee(START, judge);
    await other.refresh();
    assert.equal(other.playXboard('O-O-O').move.lan, 'd1b1');
    assert.equal(other.sanMoves()[0], 'O-O-O');
});

test('SAN names the piece, the capture, the origin that tells rivals apart and the check', async () => {
    const fen = '4k3/8/8/8/8/8/4p3/R3K2R w - - 0 1';
    const judge = scriptedJudge({
        [`position fen ${fen}`]: { fen, inCheck: false, moves: ['a1d1', 'h1d1', 'e1e2', 'h1h8'] },
        [`position fen ${fen} moves h1h8`]: {
            fen: '4k2R/8/8/8/8/8/4p3/R3K3 b - - 1 1',
            inCheck: true,
            moves: ['e8e7'],
        },
    });
    for (const [move, san] of [
        ['a1d1', 'Rad1'],
        ['e1e2', 'Kxe2'],
        ['h1h8', 'Rh8+'],
    ]) {
        const referee = new Chess960Referee(fen, judge);
        await referee.refresh();
        const played = referee.play(move).move;
        if (move === 'h1h8') await referee.refresh();
        assert.equal(played.san, san);
    }
});

test('the game ends by mate, stalemate, repetition, fifty moves and material', async () => {
    const ending = async (position) => {
        const referee = new Chess960Referee(
            position.fen,
            scriptedJudge({ [`position fen ${position.fen}`]: position }),
        );
        await referee.refresh();
        return referee.outcome();
    };
    const mated = { fen: '4k3/8/8/8/8/8/8/4K2R b - - 0 1', inCheck: true, moves: [] };
    assert.deepEqual(await ending(mated), { result: '1-0', reason: 'checkmate' });
    const stalemate = { fen: '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', inCheck: false, moves: [] };
    assert.deepEqual(await ending(stalemate), { result: '1/2-1/2', reason: 'stalemate' });
    const fifty = { fen: '4k3/8/8/8/8/8/8/R3K3 w - - 100 80', inCheck: false, moves: ['a1a2'] };
    assert.deepEqual(await ending(fifty), { result: '1/2-1/2', reason: 'fifty-move rule' });

    // Knights back and forth: the start position comes a third time after eight moves.
    const start = 'n3k3/8/8/8/8/8/8/N3K3 w - - 0 1';
    const shuffle = ['a1b3', 'a8b6', 'b3a1', 'b6a8'];
    const fens = [
        'n3k3/8/8/8/8/1N6/8/4K3 b - - 1 1',
        '4k3/8/1n6/8/8/1N6/8/4K3 w - - 2 2',
        '4k3/8/1n6/8/8/8/8/N3K3 b - - 3 2',
        start,
    ];
    const positions = {
        [`position fen ${start}`]: { fen: start, inCheck: false, moves: ['a1b3'] },
    };
    const moves = [];
    for (let i = 0; i < 8; i++) {
        moves.push(shuffle[i % 4]);
        const fen = fens[i % 4];
        positions[`position fen ${start} moves ${moves.join(' ')}`] = {
            fen: i === 7 ? fen.replace(' 0 1', ' 8 5') : fen,
            inCheck: false,
            moves: [shuffle[(i + 1) % 4]],
        };
    }
    const referee = new Chess960Referee(start, scriptedJudge(positions));
    await referee.refresh();
    for (let i = 0; i < 8; i++) {
        assert.equal(referee.outcome(), null, `after ${i} moves`);
        assert.ok(referee.play(shuffle[i % 4]).move);
        await referee.refresh();
    }
    assert.deepEqual(referee.outcome(), { result: '1/2-1/2', reason: 'threefold repetition' });

    for (const [fen, insufficient] of [
        ['4k3/8/8/8/8/8/8/4K3 w - - 0 1', true],
        ['4k3/8/8/8/8/8/8/2B1K3 w - - 0 1', true],
        ['4k3/8/8/8/8/8/8/1N2K3 w - - 0 1', true],
        ['2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1', false],
        ['3bk3/8/8/8/8/8/8/2B1K3 w - - 0 1', true],
        ['4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1', false],
        ['4k3/8/8/8/8/8/8/P3K3 w - - 0 1', false],
    ]) {
        assert.equal(insufficientMaterial(fen), insufficient, fen);
    }
});

test(
    'Stockfish against itself in Fischer random chess',
    { skip: !fs.existsSync(STOCKFISH) },
    () => {
        const run = runMatch(STOCKFISH, STOCKFISH, [
            '--variant',
            'fischerandom',
            '--openings-random',
            '5',
            '--games',
            '2',
            '--depth',
            '2',
            '--max-moves',
            '30',
        ]);
        assert.equal(run.status, 0, run.stdout + run.stderr);
        assert.match(run.stdout, /Forfeits by engine1: 0\nForfeits by engine2: 0/);
        const games = pgnGames(run.pgn);
        assert.equal(games.length, 2);
        for (const game of games) {
            assert.match(game, /\[Variant "fischerandom"\]/);
            assert.match(
                game,
                /\[FEN "[bnrqk]{8}\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/[BNRQK]{8} w [A-H]{2}[a-h]{2} - 0 1"\]/,
            );
        }
    },
);
