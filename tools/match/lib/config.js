// The command lines of match.js and gauntlet.js, read into the settings of a Match.
import path from 'node:path';
import { parseArgs } from 'node:util';
import { parseClock } from './time-control.js';
import { chess960Openings, readOpenings, shuffled } from './openings.js';

// The options the tools share: how games are played and how many at once (spsa.js plays
// pairs, so the number of games is each tool's own line).
export const GAME_USAGE = `  --openings FILE                EPD positions; each is played twice, colours swapped, in file
                                 order (from the start again when they run out)
  --openings-random SEED         take the openings in an order shuffled by SEED (a number)
  --tc CLOCK                     10+0.1 (seconds+increment) or 40/60 (moves/seconds)
  --movetime MS                  fixed time per move instead of a clock
  --depth N                      fixed depth per move instead of a clock
  --grace MS                     time-loss tolerance (default 25 with --tc, 100 with --movetime)
  --max-moves N                  adjudicate a draw after N full moves (default 200)
  --variant V                    normal (default) or fischerandom: Fischer random chess from
                                 the 960 start positions (or --openings), each twice, in the
                                 order of their numbers or shuffled by --openings-random;
                                 Stockfish referees (--referee), UCI engines get UCI_Chess960
  --referee CMD                  the referee of fischerandom games (default
                                 /usr/games/stockfish)
  --concurrency N                games played at once, each with its own engines (default 1)
  --handshake-ms MS              limit for the handshake and new-game answers (default 10000)
  --hang-ms MS                   limit for a move under --depth (default 60000)
  --help                         print this help`;

export const USAGE = `usage: node match.js --engine1 CMD --engine2 CMD [options]
  --engine1 CMD, --engine2 CMD   engine command lines (run by /bin/sh)
  --proto1 P, --proto2 P         the engine's protocol: uci (default) or xboard
  --name1 NAME, --name2 NAME     names for the output and the PGN (default: the engine's own)
  --dir1 DIR, --dir2 DIR         working directories (default: the current one)
  --option1 N=V, --option2 N=V   an engine option (repeatable): "setoption name N value V"
                                 under UCI, "option N=V" under XBoard
  --games N                      number of games, at most (default 2)
${GAME_USAGE}
  --sprt elo0=E0 elo1=E1 [alpha=A] [beta=B] [model=pentanomial|trinomial]
                                 sequential test of engine1's Elo advantage (logistic Elo);
                                 ends the match when H0 or H1 is accepted (alpha = beta = 0.05
                                 and the pentanomial model over game pairs by default)
  --pgn FILE                     where the games go (default match.pgn)
  --log FILE                     every line sent to and read from the engines
  --event TEXT                   the PGN Event tag`;

const GAME_OPTIONS = {
    games: { type: 'string', default: '2' },
    openings: { type: 'string' },
    'openings-random': { type: 'string' },
    tc: { type: 'string' },
    movetime: { type: 'string' },
    depth: { type: 'string' },
    grace: { type: 'string' },
    'max-moves': { type: 'string', default: '200' },
    variant: { type: 'string', default: 'normal' },
    referee: { type: 'string', default: '/usr/games/stockfish' },
    concurrency: { type: 'string', default: '1' },
    'handshake-ms': { type: 'string', default: '10000' },
    'hang-ms': { type: 'string', default: '60000' },
    help: { type: 'boolean' },
};

const DEFAULT_GRACE_MS = { clock: 25, movetime: 100, depth: 0 };

// Reads argv by `options` (and the game options); prints the usage and leaves on an error or
// on --help. Returns the parsed values and the function that reports a usage error.
export function parseCommandLine(argv, tool, usage, options) {
    const fail = (message) => {
        console.error(`${tool}: ${message}\n${usage}`);
        process.exit(2);
    };
    let parsed;
    try {
        parsed = parseArgs({ args: argv, options: { ...GAME_OPTIONS, ...options } }).values;
    } catch (err) {
        fail(err.message);
    }
    if (parsed.help) {
        console.log(usage);
        process.exit(0);
    }
    return { parsed, fail };
}

export function parseOptionList(values) {
    return (values ?? []).map((text) => {
        const equals = text.indexOf('=');
        return equals < 0 ? [text, undefined] : [text.slice(0, equals), text.slice(equals + 1)];
    });
}

function positiveInteger(text, flag, fail) {
    const value = Number(text);
    if (!Number.isInteger(value) || value < 1) fail(`${flag} needs a positive whole number`);
    return value;
}

export function checkProtocol(protocol, flag, fail) {
    if (protocol !== 'uci' && protocol !== 'xboard') fail(`${flag} ${protocol}: uci or xboard`);
    return protocol;
}

// The game settings of a Match from the game options.
export function readGameSettings(parsed, fail) {
    const controls = ['tc', 'movetime', 'depth'].filter((flag) => parsed[flag] !== undefined);
    if (controls.length > 1) fail('give only one of --tc, --movetime, --depth');

    let control;
    if (parsed.movetime !== undefined) {
        const movetimeMs = positiveInteger(parsed.movetime, '--movetime', fail);
        control = { kind: 'movetime', movetimeMs };
    } else if (parsed.depth !== undefined) {
        control = { kind: 'depth', depth: positiveInteger(parsed.depth, '--depth', fail) };
    } else {
        control = parseClock(parsed.tc ?? '10+0.1');
        if (!control || control.baseMs <= 0)
            fail(`--tc "${parsed.tc}" is not like 10+0.1 or 40/60`);
    }
    const grace =
        parsed.grace === undefined ? DEFAULT_GRACE_MS[control.kind] : Number(parsed.grace);
    if (!(grace >= 0)) fail('--grace needs a number of milliseconds');

    const variant = parsed.variant;
    if (variant !== 'normal' && variant !== 'fischerandom') {
        fail(`--variant ${variant}: normal or fischerandom`);
    }
    let openings = null;
    if (parsed.openings !== undefined) {
        try {
            // chess.js, which checks the positions, knows standard chess only.
            openings = readOpenings(parsed.openings, { check: variant === 'normal' });
        } catch (err) {
            fail(`--openings: ${err.message}`);
        }
    } else if (variant === 'fischerandom') {
        openings = chess960Openings();
    }
    if (parsed['openings-random'] !== undefined) {
        if (!openings) fail('--openings-random needs --openings');
        const seed = Number(parsed['openings-random']);
        if (!Number.isInteger(seed)) fail('--openings-random needs a whole number');
        openings = shuffled(openings, seed);
    }
    return {
        games: positiveInteger(parsed.games, '--games', fail),
        openings,
        control,
        graceMs: grace,
        maxMoves: positiveInteger(parsed['max-moves'], '--max-moves', fail),
        concurrency: positiveInteger(parsed.concurrency, '--concurrency', fail),
        handshakeMs: positiveInteger(parsed['handshake-ms'], '--handshake-ms', fail),
        hangMs: positiveInteger(parsed['hang-ms'], '--hang-ms', fail),
        variant,
        refereeCommand: parsed.referee,
    };
}

// "--sprt elo0=0 elo1=5" is one option with its settings as the words that follow it.
function joinSprtWords(argv) {
    const joined = [];
    for (let i = 0; i < argv.length; i++) {
        if (argv[i] !== '--sprt') {
            joined.push(argv[i]);
            continue;
        }
        const words = [];
        while (i + 1 < argv.length && /^[a-z0-9]+=/.test(argv[i + 1])) words.push(argv[++i]);
        joined.push('--sprt', words.join(' '));
    }
    return joined;
}

export function parseSprt(text) {
    const settings = { alpha: 0.05, beta: 0.05, model: 'pentanomial' };
    for (const word of text.split(/[\s,]+/).filter(Boolean)) {
        const [key, value] = word.split('=');
        if (key === 'model') {
            if (value !== 'pentanomial' && value !== 'trinomial') {
                throw new Error(`--sprt model=${value}: pentanomial or trinomial`);
            }
            settings.model = value;
        } else if (['elo0', 'elo1', 'alpha', 'beta'].includes(key)) {
            const number = Number(value);
            if (value === '' || !Number.isFinite(number)) {
                throw new Error(`--sprt ${key}=${value} is not a number`);
            }
            settings[key] = number;
        } else {
            throw new Error(`--sprt does not know "${word}"`);
        }
    }
    if (settings.elo0 === undefined || settings.elo1 === undefined) {
        throw new Error('--sprt needs elo0=... and elo1=...');
    }
    if (!(settings.elo1 > settings.elo0)) throw new Error('--sprt needs elo1 above elo0');
    for (const key of ['alpha', 'beta']) {
        if (!(settings[key] > 0 && settings[key] < 0.5)) {
            throw new Error(`--sprt ${key} must lie between 0 and 0.5`);
        }
    }
    return settings;
}

export function readConfig(argv) {
    const { parsed, fail } = parseCommandLine(joinSprtWords(argv), 'match.js', USAGE, {
        engine1: { type: 'string' },
        engine2: { type: 'string' },
        name1: { type: 'string' },
        name2: { type: 'string' },
        proto1: { type: 'string', default: 'uci' },
        proto2: { type: 'string', default: 'uci' },
        dir1: { type: 'string' },
        dir2: { type: 'string' },
        option1: { type: 'string', multiple: true },
        option2: { type: 'string', multiple: true },
        sprt: { type: 'string' },
        pgn: { type: 'string', default: 'match.pgn' },
        log: { type: 'string' },
        event: { type: 'string', default: 'Engine match' },
    });
    if (!parsed.engine1 || !parsed.engine2) fail('both --engine1 and --engine2 are needed');
    const settings = readGameSettings(parsed, fail);
    let sprt = null;
    if (parsed.sprt !== undefined) {
        try {
            sprt = parseSprt(parsed.sprt);
        } catch (err) {
            fail(err.message);
        }
    }
    const engine = (n) => ({
        command: parsed[`engine${n}`],
        protocol: checkProtocol(parsed[`proto${n}`], `--proto${n}`, fail),
        name: parsed[`name${n}`],
        dir: path.resolve(parsed[`dir${n}`] ?? '.'),
        options: parseOptionList(parsed[`option${n}`]),
        label: `e${n}`,
    });
    return {
        ...settings,
        engines: [engine(1), engine(2)],
        sprt,
        pgnFile: parsed.pgn,
        logFile: parsed.log,
        event: parsed.event,
    };
}
