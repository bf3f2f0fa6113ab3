// XBoard engines under the runner: what it says to them (from the fake engine's transcript of
// the lines it read), the notations it accepts, and how each fault of an XBoard engine ends the
// game. And Fairy-Max's guard, which must let edit mode through.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { Chess } from 'chess.js';
import {
    epdFile,
    expectLosses,
    fake,
    fakeXboard,
    here,
    pgnGames,
    readIfThere,
    runMatch,
    tempDir,
} from './helpers.js';

const WHITE_OPENING = 'rn1qkb1r/p1pp1ppp/bp2pn2/8/2PP4/5NP1/PP2PP1P/RNBQKB1R w KQkq -';
const BLACK_OPENING = 'rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -';

// Plays with engine 1 speaking XBoard; returns the run and the lines engine 1 read.
function xboardMatch(engine1Args, extra) {
    const transcript = path.join(tempDir('xboard-'), 'transcript');
    const engine1 = `env FAKE_TRANSCRIPT=${transcript} ${fakeXboard(...engine1Args)}`;
    const run = runMatch(engine1, fake('fine'), ['--proto1', 'xboard', ...extra]);
    return { run, heard: readIfThere(transcript).split('\n') };
}

test('protover 2: every feature answered, then new, force, level, setboard, time, otim, go', () => {
    const features = '"myname=\\"Fake X\\" ping=1 setboard=1 usermove=1 smp=1 done=1"';
    const { run, heard } = xboardMatch(
        ['--features', features, 'fine'],
        [
            ...['--games', '2', '--max-moves', '2', '--tc', '5+0.1'],
            ...['--openings', epdFile([WHITE_OPENING])],
        ],
    );
    assert.equal(run.status, 0, run.stdout + run.stderr);
    assert.match(run.stdout, /Game 1\/2: Fake X \(engine1\) - Fake \(engine2\) 1\/2-1\/2/);
    const start = heard.indexOf('new');
    assert.deepEqual(heard.slice(0, start), [
        'xboard',
        'protover 2',
        'accepted myname',
        'accepted ping',
        'accepted setboard',
        'accepted usermove',
        'rejected smp',
        'accepted done',
        'easy',
        'ping 1',
    ]);
    // Game 1: engine 1 has White and moves first.
    assert.deepEqual(heard.slice(start, start + 10), [
        'new',
        'force',
        'easy',
        'post',
        'level 0 0:05 0.1',
        `setboard ${WHITE_OPENING} 0 1`,
        'ping 2',
        'time 500',
        'otim 500',
        'go',
    ]);
    assert.match(heard[start + 10], /^time \d+$/);
    assert.match(heard[start + 11], /^otim \d+$/);
    assert.match(heard[start + 12], /^usermove [a-h][1-8][a-h][1-8]$/);
    assert.ok(heard.includes('result 1/2-1/2 {draw by the move cap of 2 moves}'));
    // Game 2: engine 1 has Black; it hears White's first move in force mode, then go.
    const second = heard.lastIndexOf('new');
    assert.equal(heard[second + 6], 'ping 3');
    assert.match(heard[second + 7], /^usermove [a-h][1-8][a-h][1-8]$/);
    assert.equal(heard[second + 8], 'time 500');
    assert.match(heard[second + 9], /^otim 5\d\d$/);
    assert.equal(heard[second + 10], 'go');
});

test('without setboard the opening is set up in edit mode; without features, as version 1', async (t) => {
    const kinds = [
        ['setboard=0', '"ping=1 setboard=0 done=1"'],
        ['no features', 'none'],
    ];
    for (const [name, features] of kinds) {
        await t.test(name, () => {
            const { run, heard } = xboardMatch(
                ['--features', features, 'fine'],
                [
                    ...[
                        '--games',
                        '4',
                        '--max-moves',
                        '3',
                        '--handshake-ms',
                        '3000',
                        '--name1',
                        'Old',
                    ],
                    ...['--openings', epdFile([WHITE_OPENING, BLACK_OPENING])],
                ],
            );
            assert.equal(run.status, 0, run.stdout + run.stderr);
            assert.ok(!heard.some((line) => line.startsWith('setboard')));
            assert.equal(
                heard.some((line) => line.startsWith('ping')),
                features !== 'none',
            );
            // Black to move: a White move first, then the pieces, White's, "c", Black's, ".".
            const edits = heard.flatMap((line, i) => (line === 'edit' ? [i] : []));
            assert.equal(edits.length, 4);
            const black = edits[2];
            assert.equal(heard[black - 1], 'a2a3');
            assert.deepEqual(heard.slice(black, black + 3), ['edit', '#', 'Pe4']);
            const end = heard.indexOf('.', black);
            assert.equal(end - black, 2 + 32 + 1);
            assert.deepEqual(heard.slice(black + 2 + 16, black + 2 + 18), ['c', 'Ra8']);
            assert.ok(
                heard
                    .slice(black + 2, black + 18)
                    .every((piece) => /^[PNBRQK][a-h][1-8]$/.test(piece)),
            );
            // Moves go as they are, without "usermove".
            assert.ok(!heard.some((line) => line.startsWith('usermove')));
            for (const game of pgnGames(run.pgn)) new Chess().loadPgn(game);
        });
    }
});

test('an engine that asks for SAN gets SAN and may answer in SAN', () => {
    const { run, heard } = xboardMatch(
        ['--features', '"ping=1 setboard=1 san=1 done=1"', 'fine'],
        ['--games', '2', '--max-moves', '4', '--name1', 'SAN'],
    );
    assert.equal(run.status, 0, run.stdout + run.stderr);
    assert.ok(
        heard.some((line) => /^(N[a-h][1-8]|[a-h][3-6])$/.test(line)),
        heard.join('|'),
    );
    assert.ok(!heard.some((line) => /^[a-h][1-8][a-h][1-8]$/.test(line)));
    // Its SAN moves were played (no forfeit) and its SAN PVs read.
    assert.match(
        run.stdout,
        /PVs from engine1 \(SAN\): 8 received, 0 illegal, 0 unreadable, all legal/,
    );
});

test('each kind of XBoard fault ends the game against the engine', async (t) => {
    const cases = [
        ['illegal', ['illegal', '2'], /0-1 White forfeits: illegal move e1e8/, 'rules infraction'],
        [
            'unparseable',
            ['garbage', '1'],
            /White forfeits: unparseable move "xyz"/,
            'rules infraction',
        ],
        [
            'move without a move',
            ['bare', '1'],
            /White forfeits: move without a move/,
            'rules infraction',
        ],
        ['crash', ['crash', '2'], /White forfeits: engine exited with code 3/, 'abandoned'],
        [
            'hang',
            ['hang', '1'],
            /White forfeits: out of time, no move within 525 ms \(500 ms left \+ 25 ms grace\)/,
            'time forfeit',
        ],
        [
            'refuses a legal move',
            ['refuse', '2'],
            /White forfeits: answered the legal move [a-h][1-8][a-h][1-8] with "Illegal move: [a-h][1-8][a-h][1-8]"/,
            'rules infraction',
        ],
        [
            'false claim',
            ['claim', '1'],
            /White forfeits: claims "1\/2-1\/2 \{Draw by repetition\}" in a game going on/,
            'rules infraction',
        ],
        ['resignation', ['resign', '2'], /0-1 White resigns \[normal/, 'normal'],
    ];
    await expectLosses(t, cases, (args, extra) => xboardMatch(args, extra).run);
});

test('an illegal PV in a post line is counted like a UCI one', () => {
    const { run } = xboardMatch(['badpv', '0'], ['--games', '1', '--max-moves', '4']);
    assert.equal(run.status, 0, run.stdout + run.stderr);
    assert.match(run.stdout, /PVs from engine1 \(FakeX\): 4 received, 4 illegal, 0 unreadable\n/);
});

test("Fairy-Max's guard drops the commands it does not know, but not edit mode's", () => {
    const guard = path.join(here, '..', '..', 'xboard', 'fairymax-guard.sh');
    const input = [
        'new',
        'computer',
        'edit',
        '#',
        'Ke1',
        'c',
        'Ke8',
        '.',
        '.',
        'result 1-0 {x}',
        'go',
        '',
    ];
    const run = spawnSync(guard, ['/bin/cat'], { input: input.join('\n'), encoding: 'utf8' });
    assert.equal(run.stdout, ['new', 'edit', '#', 'Ke1', 'c', 'Ke8', '.', 'go', ''].join('\n'));
});
