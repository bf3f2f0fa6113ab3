// The anchors of the strength scale as src/engine/strength_anchors.h holds them: one
// "{ELO, NODES, DEPTH, NOISE}," line each inside the table, which this module reads and
// rewrites without touching the rest of the file.
import fs from 'node:fs';

const TABLE = /(STRENGTH_ANCHORS\[\] = \{\n)([\s\S]*?)(\n\};)/;
const ROW = /^\s*\{\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\s*\},?\s*$/;

// [{ elo, nodes, depth, noise }], weakest first; throws when the table cannot be read.
export function parseAnchors(text) {
    const table = TABLE.exec(text);
    if (!table) throw new Error('no STRENGTH_ANCHORS table');
    const anchors = table[2].split('\n').map((line) => {
        const row = ROW.exec(line);
        if (!row) throw new Error(`not an anchor: "${line.trim()}"`);
        const [elo, nodes, depth, noise] = row.slice(1).map(Number);
        return { elo, nodes, depth, noise };
    });
    if (anchors.length < 2) throw new Error('the table needs two anchors at least');
    anchors.forEach((anchor, i) => {
        if (i > 0 && anchor.elo <= anchors[i - 1].elo) {
            throw new Error(`anchor ${anchor.elo} is not above ${anchors[i - 1].elo}`);
        }
    });
    return anchors;
}

export function formatAnchors(text, anchors) {
    if (!TABLE.test(text)) throw new Error('no STRENGTH_ANCHORS table');
    const rows = anchors.map(
        ({ elo, nodes, depth, noise }) => `    {${elo}, ${Math.round(nodes)}, ${depth}, ${noise}},`,
    );
    return text.replace(TABLE, (_, head, _rows, tail) => `${head}${rows.join('\n')}${tail}`);
}

export function readAnchors(file) {
    return parseAnchors(fs.readFileSync(file, 'utf8'));
}

export function writeAnchors(file, anchors) {
    fs.writeFileSync(file, formatAnchors(fs.readFileSync(file, 'utf8'), anchors));
}
