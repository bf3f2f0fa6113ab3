#pragma once
// Basic vocabulary of the chess model: squares, colours and piece kinds.
#include <cstdint>
#include <string>

namespace korvalen::logic {

// A square index 0..63 = rank * 8 + file; file 0 is the a-file, rank 0 the first rank.
// -1 marks a piece that has not been placed yet.
using Square = std::int8_t;
// The side: 1 for white, -1 for black. Wherever a colour is tested, 1 means white and any
// other value black.
using Color = std::int8_t;

inline constexpr Color WHITE = 1;
inline constexpr Color BLACK = -1;
inline constexpr Square NO_SQUARE = -1;

// The flag that Piece::kind() returns. Pieces are identified by it, never by a class test.
enum PieceKind : int { PAWN = 1, BISHOP = 2, KNIGHT = 4, ROOK = 8, QUEEN = 16, KING = 32 };

// The pieces a pawn may become, in the order the protocols list them.
inline constexpr int PROMOTION_KINDS[4] = {QUEEN, ROOK, BISHOP, KNIGHT};

// Each kind's letter, as FEN, the board picture and move texts write it (lower case).
struct PieceLetter {
    int kind;
    char letter;
};
inline constexpr PieceLetter PIECE_LETTERS[6] = {{PAWN, 'p'}, {KNIGHT, 'n'}, {BISHOP, 'b'},
                                                 {ROOK, 'r'}, {QUEEN, 'q'},  {KING, 'k'}};

inline constexpr char pieceLetter(int kind) {
    for (const PieceLetter& entry : PIECE_LETTERS)
        if (entry.kind == kind) return entry.letter;
    return '-';
}
// The kind a piece letter names, in either case; 0 for any other character.
inline constexpr int kindOfLetter(char letter) {
    const char lower =
        letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    for (const PieceLetter& entry : PIECE_LETTERS)
        if (entry.letter == lower) return entry.kind;
    return 0;
}

inline constexpr bool isWhite(Color c) {
    return c == WHITE;
}
inline constexpr Color opposite(Color c) {
    return isWhite(c) ? BLACK : WHITE;
}
inline constexpr int fileOf(int square) {
    return square % 8;
}
inline constexpr int rankOf(int square) {
    return square / 8;
}
inline constexpr int squareAt(int file, int rank) {
    return rank * 8 + file;
}
inline constexpr bool onBoard(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}
// A square as text: file letter, then rank digit (e4).
inline std::string squareName(int square) {
    return {static_cast<char>('a' + fileOf(square)), static_cast<char>('1' + rankOf(square))};
}

}  // namespace korvalen::logic
