// A UCI engine: the uci/isready handshake, ucinewgame, and one "position ... go ..." per move.
import { performance } from 'node:perf_hooks';
import { EngineProcess } from './engine-process.js';

export class UciEngine extends EngineProcess {
    get protocol() {
        return 'uci';
    }

    // What the engine owes us after go.
    get answerName() {
        return 'bestmove';
    }

    // Starts the process and runs the UCI handshake: uci ... uciok, the options, isready.
    // Lines before uciok that are not UCI (a banner, a prompt) are ignored.
    async start({ handshakeMs }) {
        this.spawn();
        this.send('uci');
        // A console prompt without a newline ends up in front of the first answer line, so
        // during the handshake "id name" and "uciok" are looked for anywhere in a line.
        await this.waitFor(
            (tokens) => {
                const id = tokens.findIndex(
                    (token, i) => token === 'id' && tokens[i + 1] === 'name',
                );
                if (id >= 0) this.name = tokens.slice(id + 2).join(' ');
                return tokens[tokens.length - 1] === 'uciok';
            },
            handshakeMs,
            'uciok',
        );
        for (const [name, value] of this.options) {
            this.send(
                value === undefined
                    ? `setoption name ${name}`
                    : `setoption name ${name} value ${value}`,
            );
        }
        await this.ready(handshakeMs);
    }

    async ready(timeoutMs) {
        this.send('isready');
        await this.waitFor((tokens) => tokens[0] === 'readyok', timeoutMs, 'readyok');
    }

    async newGame({ timeoutMs }) {
        this.send('ucinewgame');
        await this.ready(timeoutMs);
    }

    // Sends the position and the go command and waits for bestmove. The thinking time is
    // measured from the moment go is written until the bestmove line arrives. onLine sees
    // every other line meanwhile (for the score, depth and PV). Returns { move, elapsedMs }
    // with the text after "bestmove" (undefined when there is none).
    async think({ referee, clocks, side, limitMs, onLine }) {
        this.send(referee.positionCommand());
        this.lineListener = onLine;
        const started = performance.now();
        this.send(clocks.goCommand(side));
        try {
            const line = await this.waitFor(
                (tokens) => tokens[0] === 'bestmove',
                limitMs,
                'bestmove',
            );
            return { move: line.split(/\s+/)[1], elapsedMs: performance.now() - started };
        } finally {
            this.lineListener = null;
        }
    }

    // The move must be in coordinate notation, exactly as the rules have it.
    playOn(referee, move) {
        return referee.play(move);
    }

    // UCI has nothing to say at the end of a game.
    gameOver() {}

    // An info line's depth, score (cp or mate) and pv moves, or null for other lines.
    parseThinking(tokens) {
        if (tokens[0] !== 'info') return null;
        const thought = {};
        for (let i = 1; i < tokens.length; i++) {
            if (tokens[i] === 'depth') thought.depth = Number(tokens[i + 1]);
            if (tokens[i] === 'score' && tokens[i + 1] === 'cp') thought.cp = Number(tokens[i + 2]);
            if (tokens[i] === 'score' && tokens[i + 1] === 'mate') {
                thought.mate = Number(tokens[i + 2]);
            }
            // The pv runs to the end of the line.
            if (tokens[i] === 'pv') {
                thought.pv = tokens.slice(i + 1);
                break;
            }
            // So does a string, which may contain any word.
            if (tokens[i] === 'string') return null;
        }
        return thought;
    }
}
