#pragma once
// Helpers shared by the chess model's unit tests: boards set up piece by piece, square names,
// generated moves as text, a snapshot of a position, and captured diagnostic output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "logic/board.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/piece.h"
#include "logic/pieces.h"

namespace korvalen::test {

using namespace korvalen::logic;

// "e4" -> 28.
inline Square sq(std::string_view name) {
    return static_cast<Square>(squareAt(name[0] - 'a', name[1] - '1'));
}

// 28 -> "e4".
inline std::string squareName(int square) {
    return {static_cast<char>('a' + fileOf(square)), static_cast<char>('1' + rankOf(square))};
}

inline Piece* newPiece(char letter) {
    Color color = (letter >= 'A' && letter <= 'Z') ? WHITE : BLACK;
    switch (letter | 0x20) {
        case 'p':
            return new Pawn(color);
        case 'n':
            return new Knight(color);
        case 'b':
            return new Bishop(color);
        case 'r':
            return new Rook(color);
        case 'q':
            return new Queen(color);
        default:
            return new King(color);
    }
}

// Takes every piece off the board, leaving it empty with white to move.
inline void clearBoard(Board& board) {
    for (int s = 0; s < 64; ++s) {
        Piece* piece = board.pieceOn(static_cast<Square>(s));
        if (!piece) continue;
        board.removePiece(piece);
        board.setPieceOn(static_cast<Square>(s), nullptr);
        delete piece;
    }
    board.sideToMove = WHITE;
}

// Places pieces written as "Ke1 Ra1 pd7": upper case white, lower case black, in the order
// given, each with move count 0.
inline void put(Board& board, std::string_view placements) {
    std::istringstream words{std::string(placements)};
    std::string word;
    while (words >> word) {
        Square s = sq(word.substr(1));
        board.placePiece(fileOf(s), rankOf(s), newPiece(word[0]));
    }
}

// A board holding only the given pieces, white to move, attached to the players when given.
inline std::unique_ptr<Board> boardWith(std::string_view placements, Player* white = nullptr,
                                        Player* black = nullptr) {
    auto board = std::make_unique<Board>(white, black);
    clearBoard(*board);
    put(*board, placements);
    return board;
}

// Gives the piece on the square `count` moves without moving it.
inline void setMoveCount(Board& board, std::string_view square, int count) {
    Piece* piece = board.pieceOn(sq(square));
    ASSERT_NE(piece, nullptr) << square;
    while (piece->moveCount() < count)
        piece->moveTo(piece->square());
    while (piece->moveCount() > count)
        piece->moveBack(piece->square());
}

// A list of heap moves that deletes its moves.
struct OwnedMoves {
    MoveList moves;
    OwnedMoves() = default;
    OwnedMoves(const OwnedMoves&) = delete;
    OwnedMoves& operator=(const OwnedMoves&) = delete;
    ~OwnedMoves() {
        for (Move* move : moves)
            delete move;
    }
};

// The moves the piece on the square generates, as "e2e4" texts, in generation order.
inline std::vector<std::string> movesOf(const Board& board, std::string_view square) {
    OwnedMoves owned;
    board.pieceOn(sq(square))->generateMoves(board, owned.moves);
    std::vector<std::string> texts;
    for (Move* move : owned.moves)
        texts.push_back(move->toString());
    return texts;
}

// The same moves as "e2e4/hint".
inline std::vector<std::string> hintedMovesOf(const Board& board, std::string_view square) {
    OwnedMoves owned;
    board.pieceOn(sq(square))->generateMoves(board, owned.moves);
    std::vector<std::string> texts;
    for (Move* move : owned.moves) {
        texts.push_back(move->toString() + "/" + std::to_string(move->orderHint()));
    }
    return texts;
}

// Splits "a b c" into words.
inline std::vector<std::string> words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> result;
    std::string word;
    while (in >> word)
        result.push_back(word);
    return result;
}

// What a position is made of, for comparing before and after.
struct Snapshot {
    std::vector<Piece*> squares;
    std::vector<Piece*> white;  // sorted: list order may change when a capture is taken back
    std::vector<Piece*> black;
    std::vector<int> moveCounts;
    Color sideToMove;
    std::size_t historySize;
    Square epSquare;
    std::uint64_t key;

    explicit Snapshot(const Board& board)
        : squares(64),
          sideToMove(board.sideToMove),
          historySize(board.history().size()),
          epSquare(board.epSquare()),
          key(board.key()) {
        for (int s = 0; s < 64; ++s) {
            squares[s] = board.pieceOn(static_cast<Square>(s));
            moveCounts.push_back(squares[s] ? squares[s]->moveCount() : -2);
        }
        white.assign(board.pieces(WHITE).begin(), board.pieces(WHITE).end());
        black.assign(board.pieces(BLACK).begin(), board.pieces(BLACK).end());
        std::sort(white.begin(), white.end());
        std::sort(black.begin(), black.end());
    }
    bool operator==(const Snapshot&) const = default;
};

// Runs `action` and returns what it wrote to standard error.
template <typename Action>
std::string stderrOf(Action&& action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

// Runs `action` and returns what it wrote to standard output.
template <typename Action>
std::string stdoutOf(Action&& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// Keeps the diagnostic switch as a test sets it and restores it afterwards.
class LogSwitch {
public:
    explicit LogSwitch(bool on) : saved_(logEnabled) { logEnabled = on; }
    ~LogSwitch() { logEnabled = saved_; }
    LogSwitch(const LogSwitch&) = delete;
    LogSwitch& operator=(const LogSwitch&) = delete;

private:
    bool saved_;
};

}  // namespace korvalen::test
