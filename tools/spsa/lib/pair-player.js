// Plays the pairs of a tuning run: one opening, each engine White once. Each worker keeps its
// two engine processes for the whole run and sets their parameters anew before every pair.
import { UciEngine } from '../../match/lib/uci-engine.js';
import { playGame, WIN } from '../../match/lib/game.js';

// The points of the engine that played `side` in a finished game.
export function pointsOf(game, side) {
    if (game.result === '1/2-1/2') return 0.5;
    return game.result === WIN[side] ? 1 : 0;
}

export class PairPlayer {
    // engine: { command, dir }; fixedOptions: [[name, value]] sent to both engines first;
    // settings: the game settings of tools/match (clock, grace, move cap, limits).
    constructor({ engine, fixedOptions = [], settings }) {
        this.settings = settings;
        this.fixedOptions = fixedOptions;
        this.engines = ['plus', 'minus'].map(
            (label) => new UciEngine({ ...engine, options: fixedOptions, label }),
        );
        this.forfeits = 0;
    }

    // Sets each engine's values ({ NAME: value }); one that is not running gets them when it
    // starts.
    async configure(valuesPerEngine) {
        await Promise.all(
            this.engines.map(async (engine, i) => {
                const options = Object.entries(valuesPerEngine[i]).map(([name, value]) => [
                    name,
                    String(value),
                ]);
                engine.options = [...this.fixedOptions, ...options];
                if (!engine.alive) return;
                for (const [name, value] of options)
                    engine.send(`setoption name ${name} value ${value}`);
                await engine.ready(this.settings.handshakeMs);
            }),
        );
    }

    // Plays the pair from the opening (a FEN, or undefined for the start position); returns
    // the plus engine's points minus the minus engine's, and the two games.
    async playPair(plusValues, minusValues, fen) {
        await this.configure([plusValues, minusValues]);
        const [plus, minus] = this.engines;
        const games = [];
        let result = 0;
        for (const plusSide of ['white', 'black']) {
            const players =
                plusSide === 'white'
                    ? { white: plus, black: minus }
                    : { white: minus, black: plus };
            const game = await playGame({ players, startFen: fen, config: this.settings });
            if (game.forfeitedBy) this.forfeits += 1;
            result += 2 * pointsOf(game, plusSide) - 1;
            games.push({ ...game, plusSide });
        }
        return { result, games };
    }

    async stop() {
        await Promise.all(this.engines.map((engine) => engine.stop()));
    }
}
