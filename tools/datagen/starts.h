#pragma once
// Where self-play games begin, for varied data: the initial position, a line of the opening
// book, a Chess960 start position or a line of an EPD file, each followed by a few random legal
// plies. A run mixes the kinds by weight ("random:4,book:3,960:3"); each game draws its kind
// and its start from its own random generator, so that a seed gives the same starts.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/book/opening_book.h"
#include "logic/board.h"

namespace korvalen::datagen {

enum class StartKind { RANDOM, BOOK, CHESS960, OPENINGS };

struct StartWeight {
    StartKind kind;
    int weight;
};
using StartMix = std::vector<StartWeight>;

// "random", "book", "960" or "openings".
const char* startKindName(StartKind kind);
// A mix as "KIND:WEIGHT,...": each kind at most once, weights 1 to 1000, ":WEIGHT" left out
// for 1. Nothing for any other text.
std::optional<StartMix> readStartMix(const std::string& text);
// The mix as readStartMix reads it, every weight written.
std::string startMixText(const StartMix& mix);
bool mixHas(const StartMix& mix, StartKind kind);

// Chess960 start position `number` (0 to 959, 518 the standard one) in Scharnagl's numbering,
// as Shredder-FEN: the castling rights name the rooks' files.
std::string chess960Fen(int number);

// The lines of an EPD file whose position can start a game (a legal position with a move to
// play), each as FEN; `skipped` counts the other lines that are not blank.
std::vector<std::string> readOpenings(const std::string& path, int& skipped);

// Walks the lines of an opening book: from a position of the book, a move the book offers
// (drawn by its weight) or a move that leads to another position of the book (weight 1), as
// long as there is one.
class BookWalk {
public:
    explicit BookWalk(const engine::book::OpeningBook& book) : book_(book) {}
    // Plays up to `plies` book moves on the board (owned by its history); the number played.
    int play(logic::Board& board, int plies, std::mt19937_64& random) const;

private:
    bool isBookPosition(logic::Board& board) const;
    const engine::book::OpeningBook& book_;
};

struct StartSettings {
    StartMix mix = {{StartKind::RANDOM, 1}};
    int randomPlies = 8;  // from the initial position; fewer after the other starts
    int bookPlies = 16;   // the most book moves a book start plays
};

// A game's start: the board, and the plies played from the start position to reach it.
struct Start {
    std::unique_ptr<logic::Board> board;
    int plies = 0;
};

class StartMaker {
public:
    // `book` is needed when the mix has book starts, `openings` when it has EPD ones.
    StartMaker(StartSettings settings, const engine::book::OpeningBook* book,
               std::vector<std::string> openings);

    // The kind of a game's start; a mix of one kind draws nothing.
    StartKind draw(std::mt19937_64& random) const;
    // A start of the kind; no board when the random plies ended the game.
    Start make(StartKind kind, std::mt19937_64& random) const;

private:
    StartSettings settings_;
    std::optional<BookWalk> walk_;
    std::vector<std::string> openings_;
    int totalWeight_ = 0;
};

// Plays random legal moves; false when the game ended on the way or at the end.
bool playRandomPlies(logic::Board& board, int plies, std::mt19937_64& random);

}  // namespace korvalen::datagen
