// The 960 start positions of Fischer random chess by their standard number (0 to 959; 518 is
// the initial position of standard chess), as FEN with Shredder-FEN castling rights (the
// rooks' files: HAha for 518).

// Where the two knights stand among the five squares left after bishops and queen.
const KNIGHT_PLACES = [
    [0, 1],
    [0, 2],
    [0, 3],
    [0, 4],
    [1, 2],
    [1, 3],
    [1, 4],
    [2, 3],
    [2, 4],
    [3, 4],
];

export const CHESS960_POSITIONS = 960;

// The white pieces of the first rank, a-file first: ['B', 'B', 'Q', 'N', 'N', 'R', 'K', 'R'].
export function backRank(number) {
    if (!Number.isInteger(number) || number < 0 || number >= CHESS960_POSITIONS) {
        throw new Error(`no Chess960 position number ${number}`);
    }
    const rank = new Array(8).fill(null);
    const empty = () => rank.flatMap((piece, file) => (piece ? [] : [file]));
    let n = number;
    rank[2 * (n % 4) + 1] = 'B';
    n = Math.floor(n / 4);
    rank[2 * (n % 4)] = 'B';
    n = Math.floor(n / 4);
    rank[empty()[n % 6]] = 'Q';
    n = Math.floor(n / 6);
    const free = empty();
    for (const place of KNIGHT_PLACES[n]) rank[free[place]] = 'N';
    const [rook1, king, rook2] = empty();
    rank[rook1] = 'R';
    rank[king] = 'K';
    rank[rook2] = 'R';
    return rank;
}

export function startFen(number) {
    const rank = backRank(number);
    const rookFiles = rank.flatMap((piece, file) => (piece === 'R' ? ['abcdefgh'[file]] : []));
    const black = rookFiles[1] + rookFiles[0];
    const white = rank.join('');
    return `${white.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${white} w ${black.toUpperCase()}${black} - 0 1`;
}
