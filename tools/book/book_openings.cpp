#include "book_openings.h"

#include <memory>
#include <set>
#include <sstream>

#include "engine/book/opening_book.h"
#include "logic/board.h"
#include "logic/move.h"
#include "logic/played_line.h"

namespace korvalen::engine::book {

namespace {

// Walks that end before their length (the book runs out) are tried again, up to this many
// times the openings asked for.
constexpr int ATTEMPTS_PER_OPENING = 50;

// SplitMix64: a generator whose numbers are the same wherever the tool runs.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

bool offers(const std::vector<BookMove>& offered, const logic::Move& move) {
    for (const BookMove& each : offered)
        if (each.from == move.from() && each.to == move.to()) return true;
    return false;
}

// The texts of the legal moves the book knows in the board's position, in generation order.
std::vector<std::string> knownMoves(const OpeningBook& book, logic::Board& board) {
    const std::vector<BookMove> offered = book.movesFor(board);
    logic::MoveList legal;
    board.generateLegalMoves(legal, false);
    std::vector<std::string> known;
    for (logic::Move* move : legal) {
        move->execute(board);
        const bool reached = !book.movesFor(board).empty();
        move->undo(board);
        if (reached || offers(offered, *move)) known.push_back(move->toString());
        delete move;
    }
    return known;
}

std::string epdOf(const logic::Board& board) {
    std::istringstream fields(board.toFen());
    std::string placement, side, castling, enPassant;
    fields >> placement >> side >> castling >> enPassant;
    return placement + ' ' + side + ' ' + castling + ' ' + enPassant;
}

// One walk of `plies` known moves; empty when the book runs out before.
std::string walk(const OpeningBook& book, int plies, Draws& draws) {
    logic::Board board(nullptr, nullptr);
    logic::PlayedLine line(board);
    for (int ply = 0; ply < plies; ++ply) {
        const std::vector<std::string> known = knownMoves(book, board);
        if (known.empty()) return "";
        line.play(known[draws.next() % known.size()]);
    }
    return epdOf(board);
}

}  // namespace

std::vector<std::string> bookOpenings(const OpeningBook& book, const OpeningsSettings& settings) {
    Draws draws(settings.seed);
    std::vector<std::string> openings;
    std::set<std::string> seen;
    const long attempts = static_cast<long>(settings.count) * ATTEMPTS_PER_OPENING;
    for (long attempt = 0; attempt < attempts && static_cast<int>(openings.size()) < settings.count;
         ++attempt) {
        std::string opening = walk(book, settings.plies, draws);
        if (!opening.empty() && seen.insert(opening).second) openings.push_back(std::move(opening));
    }
    return openings;
}

}  // namespace korvalen::engine::book
