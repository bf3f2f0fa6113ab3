// The calibration table of docs/strength.md: markdown, between two marker lines that
// calibrate.js finds again when it rewrites it.
import fs from 'node:fs';
import { formatElo } from '../../match/lib/stats.js';
import { verdict } from './fit.js';

export const BEGIN = '<!-- calibrate.js: table begins -->';
export const END = '<!-- calibrate.js: table ends -->';

const percent = (share) => `${(100 * share).toFixed(1)}%`;

function handicap({ nodes, depth, noise }, full) {
    return full ? 'none' : `${nodes}, ${depth}, ±${noise}`;
}

// results: one per anchor, weakest first (see calibrate.js's measure), each with the file of
// its games where they were kept (gamesFile, relative to the table). about: the run's
// { band, clock, network, stockfish, date, minutes, concurrency }.
export function calibrationTable(results, about) {
    const lines = [
        `Measured ${about.date} with ${about.network}, ${about.clock}, one thread each, ` +
            `against ${about.stockfish}; the games of the table took ${about.minutes} minutes, ` +
            `${about.concurrency} at a time.`,
        '',
        '| UCI_Elo | nodes, plies, noise (cp) | opponent | games | W-D-L | score | Elo ± 95% | ' +
            `expected | within ±${about.band} |`,
        '| --- | --- | --- | --- | --- | --- | --- | --- | --- |',
    ];
    for (const result of results) {
        const { anchor, full } = result;
        const name = full ? `${anchor.elo} (full engine)` : String(anchor.elo);
        const sign = result.expected > 0 ? '+' : '';
        const expected = `${sign}${result.expected} (${percent(result.expectedScore)})`;
        const cells = [
            name,
            handicap(anchor, full),
            `Stockfish ${result.against}`,
            result.gamesFile ? `[${result.games}](${result.gamesFile})` : result.games,
            `${result.wins}-${result.draws}-${result.losses}`,
            percent(result.score),
            formatElo(result.interval),
            expected,
            verdict(result, about.band).holds ? 'yes' : 'no',
        ];
        lines.push(`| ${cells.join(' | ')} |`);
    }
    const top = results.find((result) => result.full);
    if (top) lines.push('', levelLine(results[0].anchor.elo, top.anchor.elo));
    return lines.join('\n');
}

// The console's levels 1 to 20 on the scale, in equal steps (as engine::eloForLevel has them).
export function levelLine(low, high) {
    const levels = Array.from({ length: 20 }, (_, i) => low + Math.floor(((high - low) * i) / 19));
    return `Levels 1 to 20 at the console: ${levels.join(', ')} (the full engine).`;
}

// The file with its table (between the markers) replaced; the markers must be there.
export function withTable(text, table) {
    const begin = text.indexOf(BEGIN);
    const end = text.indexOf(END);
    if (begin < 0 || end < begin) throw new Error(`no "${BEGIN}" ... "${END}" lines`);
    return `${text.slice(0, begin + BEGIN.length)}\n${table}\n${text.slice(end)}`;
}

export function replaceTable(file, table) {
    fs.writeFileSync(file, withTable(fs.readFileSync(file, 'utf8'), table));
}
