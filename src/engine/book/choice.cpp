#include "engine/book/choice.h"

#include <algorithm>
#include <random>
#include <vector>

#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::engine::book {

namespace {

// The legal move that a book move names, or nullptr. A book move without a promotion piece
// promotes to a queen.
const logic::Move* legalMatch(const BookMove& bookMove, const logic::MoveList& legalMoves) {
    for (const logic::Move* move : legalMoves) {
        if (move->from() != bookMove.from || move->to() != bookMove.to) continue;
        // A promotion piece named for a move that does not promote names no move of the rules.
        if (bookMove.promotion != 0 && !move->isPromotion()) return nullptr;
        return move;
    }
    return nullptr;
}

std::uint64_t randomDraw() {
    static std::mt19937_64 generator{std::random_device{}()};
    return generator();
}

}  // namespace

std::size_t bestWeighted(std::span<const BookMove> moves) {
    auto best = std::max_element(moves.begin(), moves.end(),
                                 [](const auto& a, const auto& b) { return a.weight < b.weight; });
    return static_cast<std::size_t>(best - moves.begin());
}

std::size_t weightedAt(std::span<const BookMove> moves, std::uint64_t draw) {
    std::uint64_t total = 0;
    for (const BookMove& move : moves)
        total += static_cast<std::uint64_t>(move.weight);
    std::uint64_t at = draw % total;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const auto weight = static_cast<std::uint64_t>(moves[i].weight);
        if (at < weight) return i;
        at -= weight;
    }
    return moves.size() - 1;
}

logic::Move* chooseBookMove(const OpeningBook& book, logic::Board& board) {
    const std::vector<BookMove> offered = book.movesFor(board);
    if (offered.empty()) return nullptr;
    logic::MoveList legalMoves;
    board.generateLegalMoves(legalMoves, false);
    // A book entry only names squares: castling and en passant play as such, and an entry that
    // does not fit the position is passed over.
    std::vector<BookMove> playable;
    std::vector<const logic::Move*> matches;
    for (const BookMove& move : offered)
        if (const logic::Move* match = legalMatch(move, legalMoves)) {
            playable.push_back(move);
            matches.push_back(match);
        }
    logic::Move* chosen = nullptr;
    if (!playable.empty()) {
        const std::size_t index =
            book.randomChoice() ? weightedAt(playable, randomDraw()) : bestWeighted(playable);
        chosen = matches[index]->clone();
        if (chosen->isPromotion())
            chosen->setPromotion(playable[index].promotion != 0 ? playable[index].promotion
                                                                : logic::QUEEN);
    }
    for (logic::Move* move : legalMoves)
        delete move;
    return chosen;
}

}  // namespace korvalen::engine::book
