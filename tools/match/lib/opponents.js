// The opponents a gauntlet knows by name: the engines of Debian's archive under /usr/games,
// each with the settings that make it a fair single-threaded opponent. "stockfish@1500" is
// Stockfish held to that Elo; "label=uci:COMMAND" or "label=xboard:COMMAND" is any other.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const tools = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

const PRESETS = {
    // Debian's Fairy-Max crashes on commands it does not know; its guard keeps them away.
    fairymax: { command: path.join(tools, 'xboard', 'fairymax-guard.sh'), protocol: 'xboard' },
    hoichess: { command: '/usr/games/hoichess', protocol: 'xboard' },
    sjeng: { command: '/usr/games/sjeng', protocol: 'xboard' },
    phalanx: { command: '/usr/games/phalanx', protocol: 'xboard' },
    // Glaurung starts with seven threads and pondering on.
    glaurung: {
        command: '/usr/games/glaurung',
        protocol: 'uci',
        options: [
            ['Threads', '1'],
            ['Ponder', 'false'],
        ],
    },
    toga2: { command: '/usr/games/toga2', protocol: 'uci', options: [['Number of Threads', '1']] },
    stockfish: { command: '/usr/games/stockfish', protocol: 'uci', options: [['Threads', '1']] },
};

export const PRESET_NAMES = [...Object.keys(PRESETS), 'stockfish@ELO'];

// One opponent from its description; throws with the reason when it is not one.
export function opponent(description) {
    const custom = /^([^=]+)=(uci|xboard):(.+)$/.exec(description);
    if (custom) {
        const [, label, protocol, command] = custom;
        return { label, command, protocol, options: [] };
    }
    const limited = /^stockfish@(\d+)$/.exec(description);
    if (limited) {
        const { command, protocol, options } = PRESETS.stockfish;
        const elo = [
            ['UCI_LimitStrength', 'true'],
            ['UCI_Elo', limited[1]],
        ];
        return { label: description, command, protocol, options: [...options, ...elo] };
    }
    const preset = PRESETS[description];
    if (!preset) {
        throw new Error(`unknown opponent "${description}" (known: ${PRESET_NAMES.join(', ')})`);
    }
    return { label: description, options: [], ...preset };
}
