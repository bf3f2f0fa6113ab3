// Runs the tools as a user would and collects what they leave: stdout, stderr, the PGN and,
// for the fake engine, the lines it read.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';

export const here = path.dirname(fileURLToPath(import.meta.url));
export const matchRunner = path.join(here, '..', 'match.js');

// The command line of the fake engine with these arguments.
export const fake = (...args) => `node ${path.join(here, 'fake-engine.js')} ${args.join(' ')}`;
export const fakeXboard = (...args) => fake('--xboard', ...args);

export function tempDir(prefix) {
    return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

export function readIfThere(file) {
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
}

export function runMatch(engine1, engine2, extra = [], env = {}) {
    const dir = tempDir('match-test-');
    const pgnFile = path.join(dir, 'games.pgn');
    const run = spawnSync(
        'node',
        [matchRunner, '--engine1', engine1, '--engine2', engine2, '--pgn', pgnFile, ...extra],
        { encoding: 'utf8', env: { ...process.env, ...env }, timeout: 60000 },
    );
    return { ...run, pgn: readIfThere(pgnFile), dir };
}

// An EPD file of these lines.
export function epdFile(lines) {
    const file = path.join(tempDir('match-epd-'), 'openings.epd');
    fs.writeFileSync(file, `${lines.join('\n')}\n`);
    return file;
}

export function pgnGames(pgn) {
    return pgn.split(/\n\n(?=\[Event)/).filter((game) => game.trim());
}

// Plays one short game per case, [name, fake engine arguments, reason, termination], with
// engine 1 at fault: the reason must be in the output, the PGN must give the game to Black
// with that termination and read back.
export async function expectLosses(t, cases, play) {
    const extra = ['--games', '1', '--tc', '0.5+0', '--handshake-ms', '1000'];
    for (const [name, args, reason, termination] of cases) {
        await t.test(name, () => {
            const run = play(args, extra);
            assert.equal(run.status, termination === 'normal' ? 0 : 1, run.stdout + run.stderr);
            assert.match(run.stdout, reason);
            assert.match(run.pgn, new RegExp(`\\[Termination "${termination}"\\]`));
            assert.match(run.pgn, /\[Result "0-1"\]/);
            new Chess().loadPgn(run.pgn);
        });
    }
}
