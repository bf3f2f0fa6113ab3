// Conversion with the Syzygy tables: KorVALEN against Stockfish, both reading the same tables,
// at a fixed time a move, from won four-man positions (won.epd: the side to move wins) and from
// drawn ones (drawn.epd), each played twice with the colours swapped by the match runner of
// tools/match. KorVALEN passes when it wins every game in which it has the won side, before
// the fifty-move rule can end it, and loses no game from a drawn position. Prints a line per
// game and the counts; the status is 0 when it passed.
//
//   node tools/syzygy/conversion.mjs --engine build/korvalen --tables DIR
//        [--movetime MS (1000)] [--concurrency N (2)] [--stockfish CMD (/usr/games/stockfish)]
//        [--pgn FILE (conversion.pgn)]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const MATCH = path.join(HERE, '..', 'match', 'match.js');
const USAGE =
    'usage: node conversion.mjs --engine CMD --tables DIR [--movetime MS] [--concurrency N] ' +
    '[--stockfish CMD] [--pgn FILE]';

function readArguments(argv) {
    const settings = {
        movetime: '1000',
        concurrency: '2',
        stockfish: '/usr/games/stockfish',
        pgn: 'conversion.pgn',
    };
    for (let i = 0; i < argv.length; i += 2) {
        const name = argv[i].replace(/^--/, '');
        if (!argv[i].startsWith('--') || argv[i + 1] === undefined) throw new Error(USAGE);
        settings[name] = argv[i + 1];
    }
    if (!settings.engine || !settings.tables) throw new Error(USAGE);
    return settings;
}

// The games of a PGN file: their tags and result.
function readGames(file) {
    const games = [];
    let tags = {};
    for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
        const tag = /^\[(\w+) "(.*)"\]$/.exec(line);
        if (tag) {
            tags[tag[1]] = tag[2];
            continue;
        }
        if (tags.Result && /(1-0|0-1|1\/2-1\/2|\*)\s*$/.test(line)) {
            const ending = /\{[^}]*?([^,{}]*)\}\s*(1-0|0-1|1\/2-1\/2|\*)\s*$/.exec(line);
            games.push({ ...tags, ending: ending ? ending[1].trim() : '' });
            tags = {};
        }
    }
    return games;
}

function playPositions(settings, epd, label) {
    const positions = fs
        .readFileSync(epd, 'utf8')
        .split('\n')
        .filter((line) => line.trim() !== '' && !line.startsWith('#')).length;
    const pgn = `${settings.pgn.replace(/\.pgn$/, '')}-${label}.pgn`;
    fs.rmSync(pgn, { force: true });
    const run = spawnSync(
        'node',
        [
            MATCH,
            '--engine1', settings.engine, '--name1', 'KorVALEN',
            '--engine2', settings.stockfish, '--name2', 'Stockfish',
            '--option1', `SyzygyPath=${settings.tables}`,
            '--option2', `SyzygyPath=${settings.tables}`,
            '--option1', 'OwnBook=false',
            '--openings', epd, '--games', String(2 * positions),
            '--movetime', settings.movetime, '--concurrency', settings.concurrency,
            '--pgn', pgn, '--event', `Syzygy conversion, ${label} positions`,
        ],
        { stdio: 'inherit' },
    );
    if (run.status !== 0) throw new Error(`the match of the ${label} positions failed`);
    return readGames(pgn);
}

// Whether the side to move of the FEN is white.
const whiteToMove = (fen) => fen.split(' ')[1] === 'w';

function judge(games, won) {
    let kept = 0;
    const failed = [];
    for (const game of games) {
        const korvalenWhite = game.White === 'KorVALEN';
        const korvalenWins = game.Result === (korvalenWhite ? '1-0' : '0-1');
        const korvalenLoses = game.Result === (korvalenWhite ? '0-1' : '1-0');
        const hasWonSide = won && whiteToMove(game.FEN) === korvalenWhite;
        // From a won position only the side that has the win is judged.
        if (won && !hasWonSide) continue;
        const good = won ? korvalenWins : !korvalenLoses;
        if (good) kept += 1;
        else failed.push(`${game.FEN}: ${game.Result} (${game.ending}), KorVALEN ${korvalenWhite ? 'white' : 'black'}`);
    }
    return { kept, failed };
}

function main() {
    const settings = readArguments(process.argv.slice(2));
    const won = judge(playPositions(settings, path.join(HERE, 'won.epd'), 'won'), true);
    const drawn = judge(playPositions(settings, path.join(HERE, 'drawn.epd'), 'drawn'), false);
    console.log(`Won positions: KorVALEN won ${won.kept} of ${won.kept + won.failed.length} games with the won side`);
    console.log(`Drawn positions: KorVALEN lost none of ${drawn.kept} games` +
                (drawn.failed.length ? `, but lost ${drawn.failed.length}` : ''));
    for (const line of [...won.failed, ...drawn.failed]) console.log(`  failed: ${line}`);
    process.exit(won.failed.length + drawn.failed.length === 0 ? 0 : 1);
}

try {
    main();
} catch (err) {
    console.error(err.message);
    process.exit(2);
}
