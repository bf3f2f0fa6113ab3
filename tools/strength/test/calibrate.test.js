// The calibration's own arithmetic: the anchors read and written back, the verdict on a
// measurement, the next node budget of a fit, and the table put between its markers.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { formatAnchors, parseAnchors } from '../lib/anchors.js';
import { MIN_NODES, nextHandicap, verdict } from '../lib/fit.js';
import { BEGIN, END, calibrationTable, levelLine, withTable } from '../lib/table.js';

const HEADER = `#pragma once
// clang-format off
inline constexpr StrengthAnchor STRENGTH_ANCHORS[] = {
    {1000, 120, 3, 230},
    {1700, 2500, 6, 90},
    {2650, 500000, 30, 0},
};
// clang-format on
`;

test('anchors are read and written back, the rest of the file untouched', () => {
    const anchors = parseAnchors(HEADER);
    assert.deepEqual(anchors[1], { elo: 1700, nodes: 2500, depth: 6, noise: 90 });
    assert.equal(formatAnchors(HEADER, anchors), HEADER);
    anchors[1].nodes = 3141.6;
    const written = formatAnchors(HEADER, anchors);
    assert.match(written, /\{1700, 3142, 6, 90\},/);
    assert.equal(written.replace('3142', '2500'), HEADER);
});

test('a table that cannot be read is refused with the reason', () => {
    const cases = [
        ['int x = 1;', /no STRENGTH_ANCHORS table/],
        [HEADER.replace('{1700, 2500, 6, 90},', '{1700, many, 6, 90},'), /not an anchor/],
        [HEADER.replace('{1700,', '{900,'), /not above 1000/],
    ];
    for (const [text, reason] of cases) assert.throws(() => parseAnchors(text), reason);
});

const measured = (elo, expected, low = elo - 90, high = elo + 90) => ({
    interval: { elo, low, high },
    expected,
});

test('an anchor holds when its figure is within the band and its interval holds the name', () => {
    const cases = [
        [measured(25, 0), true],
        [measured(-59, 0), true],
        [measured(75, 0), false],
        // Below the ladder the expected figure is the name's distance to the opponent.
        [measured(-330, -350), true],
        [measured(-250, -350), false],
        // Within the band but certain it is off: a narrow interval that misses.
        [measured(50, 0, 20, 80), false],
        [{ interval: null, expected: 0 }, false],
    ];
    for (const [result, holds] of cases) {
        assert.equal(verdict(result, 60).holds, holds, JSON.stringify(result));
    }
});

const tried = (nodes, wins, draws, losses, expected = 0) => ({
    anchor: { elo: 1700, nodes, depth: 10, noise: 40 },
    wins,
    draws,
    losses,
    expected,
});

const nextNodes = (tries) => nextHandicap(tries).nodes;

test('a fit steps the budget down when too strong, up when too weak, within bounds', () => {
    const elo = (score) => -400 * Math.log10(1 / score - 1);
    // 75% is +191 Elo: at 120 Elo a doubling, about 1.6 doublings fewer nodes.
    assert.equal(nextNodes([tried(4000, 40, 10, 10)]), Math.round(4000 * 2 ** (-elo(0.75) / 120)));
    assert.ok(nextNodes([tried(4000, 10, 10, 40)]) > 4000);
    // A sweep steps two doublings at most, and never below the smallest budget.
    assert.equal(nextNodes([tried(4000, 60, 0, 0)]), 1000);
    assert.equal(nextNodes([tried(20, 60, 0, 0)]), MIN_NODES);
    // Two tries give the slope: one doubling gained about 62 Elo, and 58 are still missing.
    const slope = elo(25 / 60) - elo(20 / 60);
    assert.equal(
        nextNodes([tried(1000, 20, 0, 40), tried(2000, 25, 0, 35)]),
        Math.round(2000 * 2 ** (-elo(25 / 60) / slope)),
    );
    // A slope no engine has (here a loss of Elo for more nodes) is noise: the default holds.
    assert.equal(
        nextNodes([tried(1000, 25, 0, 35), tried(2000, 20, 0, 40)]),
        Math.round(2000 * 2 ** (-elo(20 / 60) / 120)),
    );
});

test('the depth follows the budget a ply a doubling, and the rest of the anchor stays', () => {
    assert.deepEqual(nextHandicap([tried(4000, 0, 0, 60)]), {
        elo: 1700,
        nodes: 16000,
        depth: 12,
        noise: 40,
    });
    assert.equal(nextHandicap([tried(4000, 60, 0, 0)]).depth, 8);
    assert.equal(nextHandicap([tried(4000, 31, 0, 29)]).depth, 10);
});

test('the table goes between its markers and names what was measured', () => {
    const result = {
        anchor: { elo: 1000, nodes: 120, depth: 3, noise: 230 },
        full: false,
        against: 1350,
        wins: 6,
        draws: 4,
        losses: 50,
        games: 60,
        score: 8 / 60,
        interval: { elo: -324, low: -420, high: -250 },
        expected: -350,
        expectedScore: 0.1175,
        gamesFile: 'strength/1000.pgn',
    };
    const table = calibrationTable([result], {
        band: 60,
        clock: '10+0.1',
        network: 'data/network.nnue',
        stockfish: 'Stockfish 15.1',
        date: '2027-01-01',
        minutes: 5,
        concurrency: 4,
    });
    assert.match(table, /\| 1000 \| 120, 3, ±230 \| Stockfish 1350 \| \[60\]\(strength\/1000\.pgn\) \| 6-4-50 \| 13\.3% \|/);
    assert.match(table, /\| -350 \(11\.8%\) \| yes \|$/);
    const doc = `# Title\n\n${BEGIN}\nold\n${END}\n\nMore.\n`;
    assert.equal(withTable(doc, table), `# Title\n\n${BEGIN}\n${table}\n${END}\n\nMore.\n`);
    assert.throws(() => withTable('# no markers', table), /table begins/);
});

test('the levels run from the foot of the scale to the full engine in equal steps', () => {
    const line = levelLine(1000, 2140);
    assert.match(line, /: 1000, 1060, 1120, .*, 2080, 2140 \(the full engine\)\.$/);
    assert.equal(line.split(',').length, 20);
});
