// An XBoard (CECP) engine: the protover 2 handshake with its features, and per game new,
// force, the opening (setboard, or edit mode for engines without it), the time control, and
// then the moves as the game goes, with time/otim before each and go when the engine is first
// to move. Engines that answer protover with nothing are driven with the first version's
// defaults.
import { performance } from 'node:perf_hooks';
import { EngineError, EngineProcess } from './engine-process.js';

// What an engine may assume of us when it names these features; the rest are rejected.
const UNDERSTOOD = new Set([
    'done',
    'ping',
    'setboard',
    'san',
    'usermove',
    'time',
    'sigint',
    'sigterm',
    'reuse',
    'myname',
    'variants',
    'colors',
    'draw',
    'analyze',
    'playother',
    'name',
    'ics',
    'pause',
    'debug',
    'option',
]);

// The defaults of protocol version 2 for features an engine does not name.
const DEFAULT_FEATURES = {
    ping: '0',
    setboard: '0',
    san: '0',
    usermove: '0',
    time: '1',
    reuse: '1',
};

// How long an engine that says nothing of done=1 gets before we take it for a first-version
// engine (what xboard does too); done=0 asks for more time, up to the handshake limit.
const FEATURE_WAIT_MS = 2000;

// "feature a=1 b="two words" c=x" into [[a, '1'], [b, 'two words'], [c, 'x']].
export function parseFeatures(line) {
    const pairs = [];
    const pattern = /([A-Za-z_]\w*)=(?:"([^"]*)"|(\S+))/g;
    let match;
    while ((match = pattern.exec(line)) !== null) {
        pairs.push([match[1], match[2] ?? match[3]]);
    }
    return pairs;
}

const NUMBER = /^-?\d+$/;
const RESULT = /^(1-0|0-1|1\/2-1\/2)$/;

// 0:10 for ten seconds, 2 for two minutes, 1:30 for ninety seconds.
function levelBase(ms) {
    const seconds = Math.max(1, Math.round(ms / 1000));
    if (seconds % 60 === 0) return String(seconds / 60);
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

export class XboardEngine extends EngineProcess {
    get protocol() {
        return 'xboard';
    }

    get answerName() {
        return 'move';
    }

    feature(name) {
        return this.features[name] ?? DEFAULT_FEATURES[name];
    }

    // Starts the process, says xboard and protover 2, answers each feature, sends the
    // options and waits for the engine to catch up.
    async start({ handshakeMs }) {
        this.features = {};
        this.spawn();
        this.pingCount = 0;
        this.lastError = null;
        this.send('xboard');
        this.send('protover 2');
        await this.readFeatures(handshakeMs);
        if (this.features.myname) this.name = this.features.myname;
        for (const [name, value] of this.options) {
            this.send(value === undefined ? `option ${name}` : `option ${name}=${value}`);
        }
        // Pondering off for good: the runner's clocks know nothing of thinking on our time.
        this.send('easy');
        await this.sync(handshakeMs);
    }

    async readFeatures(handshakeMs) {
        let waiting = true;
        let announcedMore = false;
        const done = this.waitFor(
            (tokens, line) => {
                // As with UCI, a console prompt without a newline may stand before it.
                if (!tokens.includes('feature')) return false;
                for (const [name, value] of parseFeatures(line)) {
                    if (name === 'done' && value === '0') announcedMore = true;
                    this.features[name] = value;
                    if (waiting)
                        this.send(`${UNDERSTOOD.has(name) ? 'accepted' : 'rejected'} ${name}`);
                }
                return this.features.done === '1';
            },
            handshakeMs,
            'feature done=1',
        );
        const quiet = new Promise((resolve) => {
            this.featureTimer = setTimeout(resolve, Math.min(FEATURE_WAIT_MS, handshakeMs));
        });
        try {
            const first = await Promise.race([done.then(() => 'done'), quiet]);
            if (first === 'done' || announcedMore) await done;
            else this.cancelWait();
        } finally {
            waiting = false;
            clearTimeout(this.featureTimer);
        }
    }

    // With ping, waits until the engine has read everything sent so far.
    async sync(timeoutMs) {
        if (this.feature('ping') !== '1') return;
        const number = ++this.pingCount;
        this.send(`ping ${number}`);
        await this.waitFor(
            (tokens) => tokens[0] === 'pong' && tokens[1] === String(number),
            timeoutMs,
            `pong ${number}`,
        );
    }

    // A new game: the engine waits in force mode at the opening until its first move.
    async newGame({ timeoutMs, referee, control }) {
        this.playing = false;
        this.known = 0;
        this.send('new');
        // A variant comes after new, and its position by setboard.
        if (referee.variant) this.send(`variant ${referee.variant}`);
        this.send('force');
        this.send('easy');
        this.send('post');
        if (control.kind === 'clock') {
            const increment = control.incrementMs / 1000;
            const base = levelBase(control.baseMs);
            this.send(`level ${control.movesPerSession} ${base} ${increment}`);
        } else if (control.kind === 'movetime') {
            this.send(`st ${Math.max(1, Math.floor(control.movetimeMs / 1000))}`);
        } else {
            this.send(`sd ${control.depth}`);
        }
        if (referee.startFen) this.setUp(referee.startFen);
        await this.sync(timeoutMs);
    }

    setUp(fen) {
        if (this.feature('setboard') === '1') {
            this.send(`setboard ${fen}`);
            return;
        }
        // Edit mode keeps the side to move, so a position with Black to move is reached from
        // one with a White move played (the way xboard does it). Castling rights follow from
        // kings and rooks on their first squares; en passant is lost.
        const [placement, side] = fen.split(' ');
        if (side === 'b') this.send(this.moveText('a2a3', 'a3'));
        this.send('edit');
        this.send('#');
        const black = [];
        placement.split('/').forEach((row, i) => {
            let file = 0;
            for (const char of row) {
                if (/\d/.test(char)) {
                    file += Number(char);
                    continue;
                }
                const square = `${'abcdefgh'[file]}${8 - i}`;
                const piece = `${char.toUpperCase()}${square}`;
                if (char === char.toUpperCase()) this.send(piece);
                else black.push(piece);
                file += 1;
            }
        });
        this.send('c');
        for (const piece of black) this.send(piece);
        this.send('.');
    }

    moveText(coordinate, san) {
        const text = this.feature('san') === '1' ? san : coordinate;
        return this.feature('usermove') === '1' ? `usermove ${text}` : text;
    }

    sendClocks(clocks, side) {
        if (clocks.control.kind !== 'clock' || this.feature('time') !== '1') return;
        const other = side === 'white' ? 'black' : 'white';
        const centiseconds = (ms) => Math.max(0, Math.floor(ms / 10));
        this.send(`time ${centiseconds(clocks.remaining[side])}`);
        this.send(`otim ${centiseconds(clocks.remaining[other])}`);
    }

    // Tells the engine the moves it has not seen and lets it think; returns { move } with the
    // text after "move", { resigns }, { refused } when it called one of our moves illegal, or
    // { claim } when it declared a result instead of moving.
    async think({ referee, clocks, side, limitMs, onLine }) {
        const coordinates = referee.uciMoves.slice(this.known);
        const sans = this.feature('san') === '1' ? referee.sanMoves().slice(this.known) : [];
        const moves = coordinates.map((move, i) => this.moveText(move, sans[i]));
        this.lineListener = (tokens, line) => {
            if (tokens[0] === 'Error') this.lastError = line.trim();
            onLine(tokens);
        };
        let started;
        if (this.playing) {
            // The engine is on the move's other side already: the opponent's move sets it off.
            this.sendClocks(clocks, side);
            started = performance.now();
            for (const move of moves) this.send(move);
        } else {
            for (const move of moves) this.send(move);
            this.sendClocks(clocks, side);
            started = performance.now();
            this.send('go');
            this.playing = true;
        }
        this.known = referee.uciMoves.length;
        this.lastError = null;
        try {
            const line = await this.waitFor(isAnswer, limitMs, 'move');
            const elapsedMs = performance.now() - started;
            const tokens = line.split(/\s+/);
            if (tokens[0] === 'move') {
                this.known += 1;
                return { move: tokens[1], elapsedMs };
            }
            if (tokens[0] === 'resign' || tokens[1] === 'resign')
                return { resigns: true, elapsedMs };
            if (tokens[0] === 'Illegal') return { refused: line, elapsedMs };
            return { claim: line, elapsedMs };
        } catch (err) {
            if (err instanceof EngineError && err.kind === 'timeout' && this.lastError) {
                err.message += ` (it said "${this.lastError}")`;
            }
            throw err;
        } finally {
            this.lineListener = null;
        }
    }

    playOn(referee, move) {
        if (move === undefined) return { fault: 'move without a move' };
        return referee.playXboard(move);
    }

    gameOver(result, reason) {
        this.send(`result ${result} {${reason}}`);
        this.playing = false;
        // An engine that cannot play two games in one process is started again.
        if (this.feature('reuse') === '0') this.needsRestart = true;
    }

    // A post line: ply score time nodes, perhaps more numbers, then the PV.
    parseThinking(tokens) {
        const ply = /^(\d+)[.&]?$/.exec(tokens[0] ?? '');
        if (!ply || tokens.length < 4 || !tokens.slice(1, 4).every((t) => NUMBER.test(t))) {
            return null;
        }
        let first = 4;
        while (first < tokens.length && NUMBER.test(tokens[first])) first += 1;
        return { depth: Number(ply[1]), cp: Number(tokens[1]), pv: tokens.slice(first) };
    }
}

// The lines that end an engine's turn: its move, a resignation, its refusal of our last move,
// or a result it declares.
function isAnswer(tokens) {
    if (tokens[0] === 'move' || tokens[0] === 'resign') return true;
    if (tokens[0] === 'tellics' && tokens[1] === 'resign') return true;
    if (tokens[0] === 'Illegal' && /^move/.test(tokens[1] ?? '')) return true;
    return RESULT.test(tokens[0]);
}
