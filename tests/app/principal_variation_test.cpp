// The principal variations that the real program writes, UCI info lines and XBoard post lines,
// over a few hundred positions from openings and a tactical suite: every move of every line must be
// legal after the ones before it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/board.h"
#include "logic/move.h"
#include "support/console_text.h"
#include "support/program.h"
#include "support/test_data.h"

namespace korvalen {
namespace {

using namespace std::chrono_literals;
using test::ANSWER;
using test::ProgramSession;
using test::wordsOf;

// Positions of the tests themselves: tactics, promotions, checks, few pieces.
const char* const OWN_POSITIONS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
    "8/2P4k/8/8/8/8/5p2/K7 w - - 0 1",
    "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1",
    "4r1k1/8/8/8/8/3q4/4P3/4K2R w - - 0 1",
    "6k1/8/8/8/8/1r6/r7/7K w - - 0 1",
};

std::vector<std::string> positions(std::size_t step) {
    std::vector<std::string> fens(std::begin(OWN_POSITIONS), std::end(OWN_POSITIONS));
    const std::vector<std::string> more = test::dataPositions(step);
    fens.insert(fens.end(), more.begin(), more.end());
    return fens;
}

// What is wrong with a line of moves from the position, or "" when every move is legal after
// the ones before it.
std::string lineFault(const std::string& fen, const std::vector<std::string>& moves) {
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    if (!board) return "the test's own FEN does not read: " + error;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        std::unique_ptr<logic::Move> move(board->findMoveByText(moves[i]));
        if (!move) return "move " + std::to_string(i + 1) + " (" + moves[i] + ") is not legal";
        move->execute(*board);
        board->pushMove(move.release());
    }
    return "";
}

// The moves of a UCI info line with a pv, or nothing for any other line.
std::optional<std::string> uciPv(const std::string& line) {
    const std::size_t pv = line.find(" pv ");
    if (!line.starts_with("info ") || pv == std::string::npos) return std::nullopt;
    return line.substr(pv + 4);
}

// The moves of an XBoard post line "DEPTH SCORE TIME NODES SELDEPTH NPS<tab>MOVES", or nothing
// for any other line (a result line also starts with a digit, but has no tab).
std::optional<std::string> postedMoves(const std::string& line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || line[0] < '0' || line[0] > '9') return std::nullopt;
    return line.substr(tab + 1);
}

// Searches every position with `go` and checks the moves that `movesOf` finds in each line
// written before the one that starts with `answer`.
template <typename MovesOf>
void checkEveryLine(ProgramSession& program, const std::vector<std::string>& fens,
                    const std::string& setUp, const std::string& go, const std::string& answer,
                    MovesOf movesOf) {
    int checked = 0;
    std::vector<std::string> faults;
    for (const std::string& fen : fens) {
        program.send(setUp + fen + "\n" + go + "\n");
        for (;;) {
            std::optional<std::string> line = program.readLine(ANSWER);
            ASSERT_TRUE(line) << "no answer for " << fen;
            if (line->starts_with(answer)) break;
            std::optional<std::string> moves = movesOf(*line);
            if (!moves) continue;
            ++checked;
            std::string fault = lineFault(fen, wordsOf(*moves));
            if (!fault.empty() && faults.size() < 10)
                faults.push_back(fen + ": " + *line + ": " + fault);
        }
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
    // Two iterations for each position that is not answered from the book: far fewer lines
    // would mean that something else went wrong.
    EXPECT_GE(checked, static_cast<int>(fens.size()));
}

TEST(PrincipalVariation, EveryUciPvIsALegalLine) {
    ProgramSession uci(KORVALEN_BINARY);
    uci.send("uci\nsetoption name OwnBook value false\n");
    ASSERT_TRUE(uci.waitForLine("uciok", ANSWER));
    checkEveryLine(uci, positions(1), "position fen ", "go depth 3", "bestmove", uciPv);
}

TEST(PrincipalVariation, EveryXBoardPostLineIsALegalLine) {
    ProgramSession xboard(KORVALEN_BINARY);
    xboard.send("xboard\nprotover 2\npost\nsd 3\n");
    ASSERT_TRUE(xboard.waitForLine("feature ping=1", ANSWER));
    checkEveryLine(xboard, positions(5), "force\nsetboard ", "go", "move ", postedMoves);
}

}  // namespace
}  // namespace korvalen
