#pragma once
// Set-ups shared by the engine tests: a position from FEN with its two players, and clocks that
// stand still unless a test moves them, so that only depth limits end a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/board.h"
#include "logic/clock.h"
#include "logic/log.h"
#include "logic/move.h"
#include "play/cpu_player.h"
#include "support/model_fixture.h"

namespace korvalen::test {

// The time both test clocks show: milliseconds for the monotonic one, seconds for the wall one.
inline std::int64_t fakeMillis = 1'000'000;
inline std::int64_t fakeSeconds = 1'000'000;

class FrozenClocks : public ::testing::Test {
protected:
    void SetUp() override {
        fakeMillis = 1'000'000;
        fakeSeconds = 1'000'000;
        logic::setMonotonicClock([] { return fakeMillis; });
        logic::setWallClock([] { return fakeSeconds; });
    }
    void TearDown() override {
        logic::setMonotonicClock(nullptr);
        logic::setWallClock(nullptr);
    }
};

// Two engine players on a position, with the search of the given kind. Their diagnostic lines
// are off; a test that reads them turns them on.
struct EngineGame {
    EngineGame(const std::string& fen, int maxDepth,
               korvalen::play::SearchKind kind = korvalen::play::SearchKind::Full)
        : white(logic::WHITE, maxDepth, true), black(logic::BLACK, maxDepth, true) {
        board = boardFromFen(fen, &white, &black);
        for (korvalen::play::CPUPlayer* player : {&white, &black}) {
            player->setUseBook(false);
            player->setSearchKind(kind);
        }
        setLog(logic::SILENT);
    }
    void setLog(logic::Log log) {
        white.setLog(log);
        black.setLog(log);
        if (board) board->setLog(log);
    }
    korvalen::play::CPUPlayer& toMove() {
        return board->sideToMove == logic::WHITE ? white : black;
    }

    korvalen::play::CPUPlayer white;
    korvalen::play::CPUPlayer black;
    std::unique_ptr<logic::Board> board;
};

// The protocol texts of the legal moves of the side to move.
inline std::vector<std::string> legalMoveTexts(logic::Board& board) {
    logic::MoveList moves;
    board.generateLegalMoves(moves, false);
    std::vector<std::string> texts;
    for (logic::Move* move : moves) {
        texts.push_back(move->toString());
        delete move;
    }
    return texts;
}

inline bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace korvalen::test
