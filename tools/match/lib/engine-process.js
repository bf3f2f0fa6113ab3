// One engine process: starts it, talks to it line by line, waits for its answers with time
// limits, and makes sure it (and anything it started) is gone when we are done with it. The
// protocols (UCI, XBoard) build on this.
import { spawn } from 'node:child_process';

// Every process group we started, so that an interrupted run can still take them down.
const liveGroups = new Set();

export function killAllEngines() {
    for (const pgid of liveGroups) {
        try {
            process.kill(-pgid, 'SIGKILL');
        } catch {
            // already gone
        }
    }
    liveGroups.clear();
}

export class EngineError extends Error {
    // kind: 'exit' (the process ended or never started) or 'timeout' (no answer in time)
    constructor(kind, message) {
        super(message);
        this.kind = kind;
    }
}

export class EngineProcess {
    // command: a shell command line; dir: its working directory; options: [[name, value]];
    // label: short tag for the traffic log ("e1", "e2"); log: optional function(text).
    constructor({ command, dir, options = [], label, log = null }) {
        this.command = command;
        this.dir = dir;
        this.options = options;
        this.label = label;
        this.log = log;
        this.name = command;
        this.child = null;
        this.exitInfo = null;
        this.waiter = null;
        this.lineListener = null;
        this.pending = '';
    }

    get alive() {
        return this.child !== null && this.exitInfo === null;
    }

    spawn() {
        this.exitInfo = null;
        this.pending = '';
        // "exec" makes the engine itself the shell's process, so signals reach it directly;
        // its own process group lets us also end helpers it starts (an adapter's engine).
        const child = spawn('/bin/sh', ['-c', `exec ${this.command}`], {
            cwd: this.dir,
            stdio: ['pipe', 'pipe', this.log ? 'pipe' : 'ignore'],
            detached: true,
        });
        this.child = child;
        if (child.pid !== undefined) liveGroups.add(child.pid);
        // Events of a process we have already replaced (after a restart) are no longer ours.
        const mine =
            (handler) =>
            (...args) => {
                if (this.child === child) handler(...args);
            };
        child.stdout.setEncoding('utf8');
        child.stdout.on(
            'data',
            mine((chunk) => this.onData(chunk)),
        );
        if (child.stderr) {
            child.stderr.setEncoding('utf8');
            child.stderr.on(
                'data',
                mine((chunk) => this.trace('!', chunk.trimEnd())),
            );
        }
        // A write to an engine that just died fails with EPIPE; the exit event reports it.
        child.stdin.on('error', () => {});
        child.on(
            'error',
            mine((err) => this.onExit(`could not be started: ${err.message}`)),
        );
        // 'close' comes after the last output has been read (a move written just before a
        // crash still counts); 'exit' alone is the fallback when a helper keeps the pipe open.
        let description = null;
        const report = mine(() => this.onExit(description));
        this.ended = new Promise((resolve) => child.once('exit', resolve));
        child.on('exit', (code, signal) => {
            description = signal ? `was killed by ${signal}` : `exited with code ${code}`;
            setTimeout(report, 200).unref();
        });
        child.on('close', () => {
            if (description !== null) report();
        });
    }

    send(line) {
        if (!this.alive) return;
        this.trace('>', line);
        this.child.stdin.write(`${line}\n`);
    }

    // Asks the engine to quit; after graceMs it is killed, together with its process group.
    async stop(graceMs = 1000) {
        if (!this.child) return;
        if (this.alive) {
            this.send('quit');
            this.child.stdin.end();
            await this.exited(graceMs);
        }
        this.killGroup('SIGTERM');
        await this.exited(graceMs);
        this.killGroup('SIGKILL');
        liveGroups.delete(this.child.pid);
        this.child = null;
    }

    killGroup(signal) {
        if (!this.child || this.child.pid === undefined) return;
        try {
            process.kill(-this.child.pid, signal);
        } catch {
            // the whole group is gone already
        }
    }

    // Resolves when the process has ended or after timeoutMs, whichever comes first.
    exited(timeoutMs) {
        let timer;
        const timeout = new Promise((resolve) => {
            timer = setTimeout(resolve, timeoutMs);
        });
        return Promise.race([this.ended, timeout]).finally(() => clearTimeout(timer));
    }

    // Resolves with the first line (trimmed) that `matches(tokens, line)` accepts; lines before
    // it go to the line listener.
    waitFor(matches, timeoutMs, what) {
        if (!this.alive) {
            return Promise.reject(new EngineError('exit', `${this.exitInfo ?? 'is not running'}`));
        }
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => {
                this.waiter = null;
                reject(
                    new EngineError(
                        'timeout',
                        `sent no ${what} within ${Math.round(timeoutMs)} ms`,
                    ),
                );
            }, timeoutMs);
            this.waiter = {
                matches,
                resolve: (line) => {
                    clearTimeout(timer);
                    this.waiter = null;
                    resolve(line);
                },
                reject: (err) => {
                    clearTimeout(timer);
                    this.waiter = null;
                    reject(err);
                },
                cancel: () => {
                    clearTimeout(timer);
                    this.waiter = null;
                },
            };
        });
    }

    // Stops waiting without an answer: the promise of waitFor is left unsettled.
    cancelWait() {
        if (this.waiter) this.waiter.cancel();
    }

    onData(chunk) {
        this.pending += chunk;
        let newline;
        while ((newline = this.pending.indexOf('\n')) >= 0) {
            const line = this.pending.slice(0, newline).replace(/\r$/, '');
            this.pending = this.pending.slice(newline + 1);
            this.onLine(line);
        }
    }

    onLine(line) {
        this.trace('<', line);
        const tokens = line.trim().split(/\s+/);
        if (this.waiter && this.waiter.matches(tokens, line)) {
            this.waiter.resolve(line.trim());
        } else if (this.lineListener) {
            this.lineListener(tokens, line);
        }
    }

    onExit(description) {
        if (this.exitInfo !== null) return;
        this.exitInfo = description;
        if (this.child && this.child.pid !== undefined) {
            // The engine is gone, but a helper it started may still hold the group.
            this.killGroup('SIGKILL');
            liveGroups.delete(this.child.pid);
        }
        this.trace('!', `process ${description}`);
        if (this.waiter) this.waiter.reject(new EngineError('exit', description));
    }

    trace(direction, text) {
        if (this.log) this.log(`${this.label}${direction} ${text}`);
    }
}
