#pragma once
// Helpers shared by the unit tests: boards set up piece by piece or from FEN, moves played from
// text, generated moves as text, a snapshot of a position, and captured diagnostic output.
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
#include "logic/player.h"

namespace korvalen::test {

using namespace korvalen::logic;

// "e4" -> 28.
inline Square sq(std::string_view name) {
    return static_cast<Square>(squareAt(name[0] - 'a', name[1] - '1'));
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

// A board set up from FEN, attached to the players when given; a FEN the board refuses fails
// the test.
inline std::unique_ptr<Board> boardFromFen(const std::string& fen, Player* white = nullptr,
                                           Player* black = nullptr) {
    std::string error;
    std::unique_ptr<Board> board(Board::fromFen(fen, white, black, &error));
    EXPECT_TRUE(board) << fen << ": " << error;
    return board;
}

// Plays legal moves given as text ("e2e4 e7e5") and keeps them in the history.
inline void playAll(Board& board, std::string_view texts) {
    std::istringstream in{std::string(texts)};
    for (std::string text; in >> text;) {
        Move* move = board.findMoveByText(text);
        ASSERT_NE(move, nullptr) << text << " in " << board.toFen();
        move->execute(board);
        board.pushMove(move);
    }
}

inline bool isLegal(Board& board, const std::string& text) {
    std::unique_ptr<Move> move(board.findMoveByText(text));
    return move != nullptr;
}

// Executes plain moves given as "d7d5 e1e2", whatever the rules say, and takes them back when it
// goes out of scope; the history does not see them.
class Played {
public:
    Played(Board& board, std::string_view texts) : board_(board) {
        std::istringstream in{std::string(texts)};
        for (std::string text; in >> text;) {
            moves_.push_back(
                std::make_unique<Move>(sq(text.substr(2, 2)), sq(text.substr(0, 2)), 0));
            moves_.back()->execute(board);
        }
    }
    ~Played() {
        for (auto move = moves_.rbegin(); move != moves_.rend(); ++move)
            (*move)->undo(board_);
    }
    Played(const Played&) = delete;
    Played& operator=(const Played&) = delete;

private:
    Board& board_;
    std::vector<std::unique_ptr<Move>> moves_;
};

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

}  // namespace korvalen::test
