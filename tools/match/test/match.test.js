// Runs match.js against the fake engine: every way an engine can lose a game must show up in
// the summary and the PGN, and no engine process may outlive the runner.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Chess } from 'chess.js';
import {
    epdFile,
    expectLosses,
    fake,
    matchRunner,
    pgnGames,
    runMatch,
    tempDir,
} from './helpers.js';

function isAlive(pid) {
    try {
        process.kill(pid, 0);
        return true;
    } catch {
        return false;
    }
}

test('clean games end by the rules or the move cap, with a PGN for each', () => {
    const run = runMatch(fake('fine'), fake('fine'), [
        '--games',
        '2',
        '--max-moves',
        '6',
        '--tc',
        '5+0.1',
    ]);
    assert.equal(run.status, 0, run.stderr);
    assert.match(
        run.stdout,
        /Game 1\/2: Fake #1 \(engine1\) - Fake #2 \(engine2\) 1\/2-1\/2 draw by the move cap/,
    );
    assert.match(run.stdout, /Game 2\/2: Fake #2 \(engine2\) - Fake #1 \(engine1\)/);
    assert.match(run.stdout, /Forfeits by engine1: 0\nForfeits by engine2: 0/);
    assert.equal(run.pgn.match(/\[Termination "adjudication"\]/g).length, 2);
    assert.match(run.pgn, /\[TimeControl "5\+0.1"\]/);
    assert.match(run.pgn, /^1\. a3 \{\+0\.12\/1 \d\.\d{3}s\} Nc6/m);
    // The PGN must read back: same moves, same final comment.
    for (const game of pgnGames(run.pgn)) {
        const board = new Chess();
        board.loadPgn(game);
        assert.equal(board.history().length, 12);
        assert.match(
            board.getComment(),
            /^\+0\.12\/1 \d\.\d{3}s, draw by the move cap of 6 moves$/,
        );
    }
});

test('each kind of fault forfeits the game with its reason', async (t) => {
    const cases = [
        ['illegal', ['illegal', '2'], /0-1 White forfeits: illegal move e1e8/, 'rules infraction'],
        [
            'null move',
            ['null', '1'],
            /0-1 White forfeits: bestmove 0000 while legal moves exist/,
            'rules infraction',
        ],
        [
            'unparseable',
            ['garbage', '1'],
            /White forfeits: unparseable move "xyz"/,
            'rules infraction',
        ],
        [
            'bare bestmove',
            ['bare', '1'],
            /White forfeits: bestmove without a move/,
            'rules infraction',
        ],
        ['crash', ['crash', '3'], /White forfeits: engine exited with code 3/, 'abandoned'],
        [
            'slow',
            ['slow', '2', '700'],
            /White forfeits: out of time, no bestmove within \d+ ms \(\d+ ms left \+ 25 ms grace\)/,
            'time forfeit',
        ],
        [
            'hang',
            ['hang', '1'],
            /White forfeits: out of time, no bestmove within 525 ms \(500 ms left \+ 25 ms grace\)/,
            'time forfeit',
        ],
        [
            'no uciok',
            ['silent'],
            /White forfeits: engine sent no uciok within 1000 ms/,
            'abandoned',
        ],
    ];
    await expectLosses(t, cases, (args, extra) => {
        const run = runMatch(fake(...args), fake('fine'), extra);
        assert.match(run.stdout, /Forfeits by engine1: 1 \(game 1: /);
        return run;
    });
});

test('a movetime overrun loses, and the engine is restarted for the next game', () => {
    const run = runMatch(fake('slow', '1', '400'), fake('fine'), [
        '--games',
        '3',
        '--movetime',
        '100',
        '--max-moves',
        '3',
    ]);
    assert.equal(run.status, 1);
    assert.match(
        run.stdout,
        /Game 1\/3: .* 0-1 White forfeits: no bestmove within 200 ms \(movetime 100 ms \+ 100 ms allowance\)/,
    );
    // After the restart the fake counts its moves from one again, so it is slow once more.
    assert.match(run.stdout, /Game 2\/3: .* 1-0 Black forfeits: no bestmove within 200 ms/);
    assert.match(run.stdout, /Game 3\/3: .* 0-1 White forfeits/);
});

test('a hung engine that ignores quit and SIGTERM is killed with the process it started', () => {
    const dir = tempDir('match-pids-');
    const pidFile = path.join(dir, 'pids');
    const run = runMatch(fake('hang', '1'), fake('fine'), ['--games', '1', '--tc', '0.3+0'], {
        FAKE_PID_FILE: pidFile,
    });
    assert.equal(run.status, 1);
    const pids = fs.readFileSync(pidFile, 'utf8').trim().split('\n').map(Number);
    assert.equal(pids.length, 3, 'hanging engine, its child and the opponent');
    for (const pid of pids) assert.equal(isAlive(pid), false, `process ${pid} still running`);
});

test('an interrupted match counts the games it finished and none that it cut', async () => {
    const dir = tempDir('match-interrupted-');
    const slow = fake('slow', '0', '100');
    const runner = spawn(
        'node',
        [matchRunner, '--engine1', slow, '--engine2', slow, '--games', '20', '--concurrency', '2',
            '--tc', '60+0', '--pgn', path.join(dir, 'games.pgn')],
        { stdio: ['ignore', 'pipe', 'pipe'] },
    );
    let stdout = '';
    runner.stdout.on('data', (chunk) => {
        stdout += chunk;
    });
    setTimeout(() => runner.kill('SIGTERM'), 1500);
    const status = await new Promise((resolve) => runner.on('close', resolve));
    assert.equal(status, 128 + os.constants.signals.SIGTERM);
    assert.match(stdout, /Interrupted by SIGTERM/);
    assert.match(stdout, /in 0 games/);
    assert.match(stdout, /Forfeits by engine1: 0\nForfeits by engine2: 0/);
    assert.doesNotMatch(stdout, /killed/);
});

test('usage errors are refused before anything starts', () => {
    const run = runMatch(fake('fine'), fake('fine'), ['--tc', 'soon']);
    assert.equal(run.status, 2);
    assert.match(run.stderr, /--tc "soon" is not like 10\+0.1/);
});

// Two openings, the second with Black to move: four games, each opening twice with colours
// swapped, each game's PGN set up from its opening.
test('openings from an EPD file, each played twice with colours swapped', () => {
    const openings = [
        'rn1qkb1r/p1pp1ppp/bp2pn2/8/2PP4/5NP1/PP2PP1P/RNBQKB1R w KQkq -',
        'rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - hmvc 0; fmvn 2;',
    ];
    const run = runMatch(fake('fine'), fake('fine'), [
        ...['--name1', 'One', '--name2', 'Two', '--games', '4', '--max-moves', '3'],
        ...['--openings', epdFile(openings), '--concurrency', '2'],
    ]);
    assert.equal(run.status, 0, run.stderr);
    const lines = run.stdout.split('\n').filter((line) => /^Game \d/.test(line));
    assert.deepEqual(
        lines.map((line) => line.replace(/ 1\/2-1\/2 .*opening (\d).*/, ' $1')).sort(),
        [
            'Game 1/4: One (engine1) - Two (engine2) 1',
            'Game 2/4: Two (engine2) - One (engine1) 1',
            'Game 3/4: One (engine1) - Two (engine2) 2',
            'Game 4/4: Two (engine2) - One (engine1) 2',
        ],
    );
    assert.match(run.stdout, /Game pairs \(engine1's points 0, 1\/2, 1, 3\/2, 2\): 0 0 2 0 0;/);
    const games = pgnGames(run.pgn);
    assert.equal(games.length, 4);
    for (const game of games) {
        const round = Number(/\[Round "(\d)"\]/.exec(game)[1]);
        const fen = /\[FEN "([^"]+)"\]/.exec(game)[1];
        assert.match(game, /\[SetUp "1"\]/);
        assert.equal(fen.split(' ')[0], openings[round <= 2 ? 0 : 1].split(' ')[0]);
        // The Black-to-move opening numbers its first move "2...".
        if (round > 2) assert.match(game, /\n\n2\.\.\. /);
        const board = new Chess();
        board.loadPgn(game);
        assert.equal(board.history().length, 6);
    }
});

test('a sequential test ends the match when it accepts a hypothesis', () => {
    // Engine 2 forfeits every game, so engine 1 is clearly stronger.
    const run = runMatch(fake('fine'), fake('illegal', '0'), [
        ...['--games', '60', '--tc', '5+0.1', '--concurrency', '2'],
        ...['--sprt', 'elo0=0', 'elo1=400'],
    ]);
    assert.equal(run.status, 1, run.stderr);
    assert.match(
        run.stdout,
        /^ {2}\+1 -0 =0, 100\.0%, Elo \+inf \(above .*\), LLR 0\.\d\d \[-2\.94, 2\.94\]$/m,
    );
    assert.match(
        run.stdout,
        /SPRT: H1 \(elo1=400\) accepted after 10 games, LLR 2\.9\d \[-2\.94, 2\.94\]/,
    );
    const played = Number(/in (\d+) games\n/.exec(run.stdout)[1]);
    assert.ok(played >= 10 && played <= 11, `${played} games`);
    assert.match(
        run.stdout,
        /SPRT elo0=0 elo1=400 alpha=0\.05 beta=0\.05 \(logistic, pentanomial\): LLR \d\.\d\d \[-2\.94, 2\.94\], H1 accepted after 10 games/,
    );
});

test('illegal PVs are shown and counted per engine', () => {
    const run = runMatch(fake('badpv', '0'), fake('fine'), ['--games', '1', '--max-moves', '5']);
    assert.equal(run.status, 0, run.stderr);
    const examples = run.stdout.match(/^PV check: engine1 \(Fake #1\) sent an illegal PV in .*/gm);
    assert.equal(examples.length, 3);
    assert.match(
        examples[0],
        /in rnbqkbnr\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/RNBQKBNR w KQkq - 0 1: "(\w+) \1"; move 2 \(\1\) is not legal/,
    );
    assert.match(run.stdout, /PVs from engine1 \(Fake #1\): 5 received, 5 illegal, 0 unreadable\n/);
    assert.match(
        run.stdout,
        /PVs from engine2 \(Fake #2\): 5 received, 0 illegal, 0 unreadable, all legal\n/,
    );
});

test('usage errors of the new options', async (t) => {
    const cases = [
        [['--openings', '/nonexistent.epd'], /--openings: ENOENT/],
        [['--openings-random', '3'], /--openings-random needs --openings/],
        [['--sprt', 'elo0=5', 'elo1=0'], /--sprt needs elo1 above elo0/],
        [['--sprt', 'elo0=0'], /--sprt needs elo0=\.\.\. and elo1=\.\.\./],
        [['--sprt', 'elo0=0', 'elo1=5', 'alpha=0.7'], /--sprt alpha must lie between 0 and 0\.5/],
        [['--proto2', 'cecp'], /--proto2 cecp: uci or xboard/],
    ];
    for (const [extra, message] of cases) {
        await t.test(extra.join(' '), () => {
            const run = runMatch(fake('fine'), fake('fine'), extra);
            assert.equal(run.status, 2);
            assert.match(run.stderr, message);
        });
    }
});
