// Checks PVs in a thread of its own: the runner's own thread must stay free to read the
// engines' answers the moment they come, since it times them.
import { Worker, isMainThread, parentPort } from 'node:worker_threads';
import { checkPvs } from './pv-check.js';

if (!isMainThread) {
    parentPort.on('message', ({ id, fen, pvs, protocol }) => {
        parentPort.postMessage({ id, verdicts: checkPvs(fen, pvs, protocol) });
    });
}

// Sends the PVs of each move to the checking thread and hands each answer to `onVerdicts`.
export class PvChecker {
    constructor(onVerdicts) {
        this.onVerdicts = onVerdicts;
        this.pending = new Map();
        this.nextId = 0;
        this.worker = new Worker(new URL(import.meta.url));
        this.worker.unref();
        this.worker.on('message', ({ id, verdicts }) => {
            const job = this.pending.get(id);
            this.pending.delete(id);
            this.onVerdicts(job, verdicts);
            if (this.pending.size === 0 && this.drained) this.drained();
        });
    }

    check(job) {
        if (job.pvs.length === 0) return;
        const id = this.nextId++;
        this.pending.set(id, job);
        const { fen, pvs, protocol } = job;
        this.worker.postMessage({ id, fen, pvs, protocol });
    }

    // Resolves when every PV sent so far has its verdict; then the thread ends.
    async close() {
        if (this.pending.size > 0) {
            this.worker.ref();
            await new Promise((resolve) => {
                this.drained = resolve;
            });
        }
        await this.worker.terminate();
    }
}
