// Writes one game as PGN: the tags, then the moves in SAN with a comment after each
// ({score/depth time}); the reason the game ended closes the last move's comment (one comment
// per move, since some PGN readers refuse two in a row).

function quoteTag(value) {
    return String(value).replace(/\\/g, '\\\\').replace(/"/g, '\\"');
}

function quoteComment(text) {
    return text.replace(/[{}]/g, '');
}

// tags: ordered [name, value] pairs; moves: [{ san, comment }]; ending: text or null;
// start: the move number and side of the first move, as the FEN tag of a set-up game gives.
export function formatGame(tags, moves, ending, result, start = { number: 1, black: false }) {
    const lines = tags.map(([name, value]) => `[${name} "${quoteTag(value)}"]`);
    const tokens = [];
    const offset = start.black ? 1 : 0;
    moves.forEach((move, ply) => {
        const number = start.number + Math.floor((ply + offset) / 2);
        if ((ply + offset) % 2 === 0) tokens.push(`${number}.`);
        else if (ply === 0) tokens.push(`${number}...`);
        tokens.push(move.san);
        const last = ply === moves.length - 1;
        const comment = [move.comment, last ? ending : null].filter(Boolean).join(', ');
        if (comment) tokens.push(`{${quoteComment(comment)}}`);
    });
    if (moves.length === 0 && ending) tokens.push(`{${quoteComment(ending)}}`);
    tokens.push(result);
    return `${lines.join('\n')}\n\n${wrap(tokens, 79).join('\n')}\n\n`;
}

function wrap(tokens, width) {
    const lines = [];
    let line = '';
    for (const token of tokens) {
        if (line && line.length + 1 + token.length > width) {
            lines.push(line);
            line = token;
        } else {
            line = line ? `${line} ${token}` : token;
        }
    }
    if (line) lines.push(line);
    return lines;
}

export function pgnDate(date) {
    const pad = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())}`;
}
