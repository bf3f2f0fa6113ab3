// Time controls and the clocks the runner keeps for both sides, in milliseconds.
//   clock:    "10+0.1" (seconds + increment), "40/60" (60 s for every 40 moves), "40/60+1"
//   movetime: a fixed time per move, sent as "go movetime"
//   depth:    "go depth N", no clock at all (only a hang limit)

const CLOCK = /^(?:(\d+)\/)?(\d+(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?$/;

export function parseClock(text) {
    const match = CLOCK.exec(text);
    if (!match) return null;
    return {
        kind: 'clock',
        movesPerSession: match[1] ? Number(match[1]) : 0,
        baseMs: Math.round(Number(match[2]) * 1000),
        incrementMs: Math.round(Number(match[3] ?? 0) * 1000),
    };
}

// The PGN TimeControl tag: "40/60", "10+0.1"; a fixed time per move is one move per period.
export function pgnTimeControl(control) {
    if (control.kind === 'movetime') return `1/${control.movetimeMs / 1000}`;
    if (control.kind === 'depth') return '-';
    const base = control.baseMs / 1000;
    const session = control.movesPerSession ? `${control.movesPerSession}/` : '';
    const increment = control.incrementMs ? `+${control.incrementMs / 1000}` : '';
    return `${session}${base}${increment}`;
}

export class Clocks {
    constructor(control, graceMs) {
        this.control = control;
        this.graceMs = graceMs;
        this.remaining = { white: control.baseMs ?? 0, black: control.baseMs ?? 0 };
        this.movesMade = { white: 0, black: 0 };
    }

    // The go command for the side to move.
    goCommand(side) {
        const control = this.control;
        if (control.kind === 'movetime') return `go movetime ${control.movetimeMs}`;
        if (control.kind === 'depth') return `go depth ${control.depth}`;
        const parts = [
            `wtime ${Math.floor(this.remaining.white)}`,
            `btime ${Math.floor(this.remaining.black)}`,
            `winc ${control.incrementMs}`,
            `binc ${control.incrementMs}`,
        ];
        if (control.movesPerSession) {
            const played = this.movesMade[side] % control.movesPerSession;
            parts.push(`movestogo ${control.movesPerSession - played}`);
        }
        return `go ${parts.join(' ')}`;
    }

    // How long the side may think before it has lost on time (or, without a clock, before we
    // call it hung).
    limitMs(side, hangMs) {
        const control = this.control;
        if (control.kind === 'movetime') return control.movetimeMs + this.graceMs;
        if (control.kind === 'depth') return hangMs;
        return Math.max(0, this.remaining[side]) + this.graceMs;
    }

    // Why the side lost when no move came within limitMs; `answer` names what the protocol
    // waits for ("bestmove", "move").
    timeoutText(side, hangMs, answer = 'bestmove') {
        const control = this.control;
        const limit = Math.round(this.limitMs(side, hangMs));
        if (control.kind === 'depth') return `no ${answer} within ${limit} ms`;
        if (control.kind === 'movetime') {
            const allowed = `movetime ${control.movetimeMs} ms + ${this.graceMs} ms allowance`;
            return `no ${answer} within ${limit} ms (${allowed})`;
        }
        const left = Math.round(Math.max(0, this.remaining[side]));
        const allowed = `${left} ms left + ${this.graceMs} ms grace`;
        return `out of time, no ${answer} within ${limit} ms (${allowed})`;
    }

    // Charges a move's thinking time. Returns a text describing the time loss, or null.
    charge(side, elapsedMs) {
        const control = this.control;
        this.movesMade[side] += 1;
        if (control.kind === 'depth') return null;
        if (control.kind === 'movetime') {
            if (elapsedMs <= control.movetimeMs + this.graceMs) return null;
            const took = `took ${Math.round(elapsedMs)} ms for a ${control.movetimeMs} ms move`;
            return `${took} (allowance ${this.graceMs} ms)`;
        }
        const before = this.remaining[side];
        if (elapsedMs > before + this.graceMs) {
            this.remaining[side] = before - elapsedMs;
            const used = `used ${Math.round(elapsedMs)} ms with ${Math.round(before)} ms left`;
            return `out of time, ${used} (grace ${this.graceMs} ms)`;
        }
        // A move inside the grace leaves the flag at zero, not below it.
        this.remaining[side] = Math.max(0, before - elapsedMs) + control.incrementMs;
        if (control.movesPerSession && this.movesMade[side] % control.movesPerSession === 0) {
            this.remaining[side] += control.baseMs;
        }
        return null;
    }
}
