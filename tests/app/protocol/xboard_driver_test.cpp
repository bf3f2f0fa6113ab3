// Black-box tests of the XBoard driver: the real program entered with "xboard" at the mode
// prompt, with scripted standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/board.h"
#include "logic/human_player.h"
#include "logic/move.h"
#include "play/cpu_player.h"
#include "support/console_text.h"
#include "support/program.h"

namespace {

using korvalen::test::expectedBanner;
using korvalen::test::modePrompt;
using korvalen::test::ProgramResult;
using korvalen::test::runProgram;
namespace logic = korvalen::logic;

const std::string START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The initial position with black to move, as "black" makes it.
const std::string BLACK_START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";

const std::string featureLine = "feature myname=\"KorVALEN 0.2b\" sigint=0 sigterm=0 analyze=0\n";

ProgramResult runDriver(const std::string& input) {
    return runProgram(KORVALEN_QUICK_BINARY, "xboard\n" + input);
}

// Everything the program writes before the driver reads its first token.
std::string opening(const std::string& out) {
    return expectedBanner(out) + modePrompt + "\n" + featureLine;
}

// What the driver wrote after its feature line.
std::string replies(const ProgramResult& r) {
    std::string start = opening(r.out);
    if (r.out.substr(0, start.size()) != start) return "<no feature line>\n" + r.out;
    return r.out.substr(start.size());
}

// Keeps the position of the game as the front end sees it, says which moves are legal and what
// they lead to, and can choose a move for the front end with an engine of its own.
class Referee {
public:
    explicit Referee(const std::string& fen = START_FEN)
        : board_(logic::Board::fromFen(fen, &white_, &black_, nullptr)) {
        brain_.setBoard(board_.get());
        brain_.setUseBook(false);
    }

    // Plays the move on the referee's board; false when it is not legal there.
    bool play(const std::string& text) { return board_->player(board_->sideToMove)->play(text); }
    bool over() { return board_->isGameOver(); }
    int winner() { return board_->winner(); }
    logic::Color toMove() const { return board_->sideToMove; }

    std::vector<std::string> legalMoves() {
        logic::MoveList moves;
        board_->generateLegalMoves(moves, true);
        std::vector<std::string> texts;
        for (logic::Move* move : moves) {
            texts.push_back(move->toProtocolString());
            delete move;
        }
        return texts;
    }

    // Whether the move mates at once.
    bool mates(const std::string& text) {
        logic::Color mover = board_->sideToMove;
        return tryMove(text, [&] { return board_->isGameOver() && board_->winner() == mover; });
    }

    // Whether the opponent could mate at once after the move.
    bool allowsMate(const std::string& text) {
        return tryMove(text, [&] {
            for (const std::string& reply : legalMoves())
                if (mates(reply)) return true;
            return false;
        });
    }

    // The move a search of `depth` plies chooses for the side to move.
    std::string searchedMove(int depth) {
        korvalen::engine::SearchLimits limits;
        limits.maxDepth = depth;
        logic::Move* move = brain_.think(limits);
        std::string text = move != nullptr ? move->toProtocolString() : "";
        delete move;
        return text;
    }

private:
    // Plays the move, asks `question` about the position it leads to, and takes it back.
    template <typename Question>
    bool tryMove(const std::string& text, Question question) {
        logic::Move* move = board_->findMoveByText(text);
        if (move == nullptr) return false;
        move->execute(*board_);
        bool answer = question();
        move->undo(*board_);
        delete move;
        return answer;
    }

    logic::HumanPlayer white_{logic::WHITE};
    logic::HumanPlayer black_{logic::BLACK};
    std::unique_ptr<logic::Board> board_;
    korvalen::play::CPUPlayer brain_{logic::WHITE, 6, true};
};

// The move of a line "move e7e5" (or "move e7e8q"), or "" when the line is no move line.
std::string movedText(const std::string& line) {
    const std::string prefix = "move ";
    if (!line.starts_with(prefix)) return "";
    std::string move = line.substr(prefix.size());
    return korvalen::test::isCoordinateMove(move) ? move : "";
}

TEST(XBoardDriverTest, FeatureLineFollowsTheModePromptAtOnce) {
    ProgramResult r = runDriver("");
    EXPECT_EQ(r.out, opening(r.out));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(XBoardDriverTest, FeatureLineIsWrittenBeforeAnyInputArrives) {
    korvalen::test::ProgramSession session(KORVALEN_QUICK_BINARY);
    session.send("xboard\n");
    EXPECT_EQ(session.waitForLine("feature ", std::chrono::seconds(20)),
              featureLine.substr(0, featureLine.size() - 1));
    session.send("quit\n");
    EXPECT_EQ(session.wait(std::chrono::seconds(20)), 0);
    EXPECT_EQ(session.errors(), "");
}

TEST(XBoardDriverTest, CommandTableBeforeAGame) {
    struct Row {
        std::string token;
        std::string reply;
    };
    const std::string unknown = "Error (unknown command): ";
    const std::string unimplemented = "telluser unimplemented command!:";
    const std::vector<Row> rows{
        {"?", ""},
        {"?xyz", ""},
        {"level", ""},
        {"40", unknown + "40\n"},  // the arguments of level are tokens of their own
        {"5", unknown + "5\n"},
        {"0", unknown + "0\n"},
        {"lxyz", ""},
        {"random", ""},
        {"result", ""},
        {"remove", ""},
        {"r", ""},
        {"force", unimplemented + "force\n"},
        {"fxyz", unknown + "fxyz\n"},
        {"f", unknown + "f\n"},
        {"variant", unimplemented + "variant\n"},
        {"v", unimplemented + "v\n"},
        {"b", ""},
        {"bxyz", ""},
        {"gxyz", ""},
        {"nxyz", ""},
        {"qxyz", ""},
        {"wxyz", ""},
        // No game yet: these change nothing and say nothing.
        {"white", ""},
        {"black", ""},
        {"go", ""},
        // Before "new" a move is a command like any other.
        {"e2e4", unknown + "e2e4\n"},
        {"b1c3", ""},
        {"g1f3", ""},
        {"2", unknown + "2\n"},
        {"accepted", unknown + "accepted\n"},
        {"computer", unknown + "computer\n"},
        {"easy", unknown + "easy\n"},
        {"hard", unknown + "hard\n"},
        {"post", unknown + "post\n"},
        {"time", unknown + "time\n"},
        {"otim", unknown + "otim\n"},
        {"undo", unknown + "undo\n"},
        {"xboard", unknown + "xboard\n"},
        {"Quit", unknown + "Quit\n"},
        {"New", unknown + "New\n"},
        {"#", unknown + "#\n"},
        {"zzz", unknown + "zzz\n"},
        {"O-O", unknown + "O-O\n"},
        // Control bytes are written back escaped.
        {"z\x01\x7f", unknown + "z\\x01\\x7f\n"},
        {std::string("e\0", 2), unknown + "e\\x00\n"},
    };
    std::string input;
    std::string expected;
    for (const Row& row : rows) {
        input += row.token + " ";
        expected += row.reply;
    }
    ProgramResult r = runDriver(input + "\nquit\n");
    EXPECT_EQ(replies(r), expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(XBoardDriverTest, LevelWithItsArgumentsOnOneLine) {
    ProgramResult r = runDriver("level 40 5 0\nquit\n");
    EXPECT_EQ(replies(r),
              "Error (unknown command): 40\n"
              "Error (unknown command): 5\n"
              "Error (unknown command): 0\n");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(XBoardDriverTest, QuitEndsAtOnce) {
    ProgramResult r = runDriver("quit\nzzz new e2e4\n");
    EXPECT_EQ(replies(r), "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(XBoardDriverTest, EndOfInputEndsTheDriver) {
    for (const std::string input : {"new", "new e2e4", "zzz\n"}) {
        ProgramResult r = runDriver(input);
        EXPECT_FALSE(r.timedOut) << input;
        EXPECT_EQ(r.exitCode, 0) << input;
        EXPECT_EQ(r.err, "") << input;
    }
}

TEST(XBoardDriverTest, NewGameAnswersAMoveWithOneLegalMove) {
    ProgramResult r = runDriver("new\ne2e4\nquit\n");
    std::string reply = replies(r);
    ASSERT_EQ(reply.back(), '\n');
    std::string line = reply.substr(0, reply.size() - 1);
    ASSERT_NE(movedText(line), "") << reply;
    Referee referee;
    ASSERT_TRUE(referee.play("e2e4"));
    EXPECT_TRUE(referee.play(movedText(line))) << line;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(XBoardDriverTest, IllegalMoveIsRefusedAndNothingElseHappens) {
    ProgramResult r = runDriver("new\ne2e5\nO-O\nquit\n");
    EXPECT_EQ(replies(r), "Illegal move: e2e5\nIllegal move: O-O\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// Refused tokens, moves and commands alike, change nothing: the position and its history give
// the same engine replies as without them, and only the refusals are written besides.
TEST(XBoardDriverTest, RefusedTokensLeaveThePositionAndItsHistory) {
    const std::string moves[] = {"g1f3", "f3g1", "g1f3", "f3g1"};
    const std::vector<std::string> refusedEach = {"e2e5", "h2h1", "e7e5", "a1a8", "zebra", "fxyz"};
    std::string plain = "new\n";
    std::string noisy = "new\n";
    std::string refusals;
    for (const std::string& move : moves) {
        plain += move + "\n";
        for (const std::string& token : refusedEach) {
            noisy += token + "\n";
            refusals += (korvalen::test::isCoordinateMove(token) ? "Illegal move: "
                                                                 : "Error (unknown command): ") +
                        token + "\n";
        }
        noisy += move + "\n";
    }
    const std::string unrefused = replies(runDriver(plain + "quit\n"));
    ASSERT_EQ(korvalen::test::outputLines(unrefused).size(), 4u) << unrefused;  // one reply a move
    const std::string replied = replies(runDriver(noisy + "quit\n"));
    std::string kept;
    std::string refused;
    for (const std::string& line : korvalen::test::outputLines(replied))
        (line.starts_with("move ") ? kept : refused) += line + "\n";
    EXPECT_EQ(kept, unrefused);
    EXPECT_EQ(refused, refusals);
}

// The first version's colour commands: white and black give that side the move and the engine
// the other, go makes the engine play the side on move. Each case is the front end's tokens and
// what the driver answers, in order: "*" an engine's move line, legal on the referee's board;
// "!X" the line "Illegal move: X"; "new" a new game on the referee's side; any other a move of
// the front end, answered by nothing of its own.
TEST(XBoardDriverTest, WhiteBlackAndGoPlayAsTheFirstVersionSays) {
    const struct {
        std::string input;
        std::string startFen;  // where the referee starts, and starts again at "new"
        std::vector<std::string> answers;
    } cases[] = {
        // The engine plays the side on move: white, in the initial position.
        {"new white go e7e5", START_FEN, {"*", "e7e5", "*"}},
        {"new go", START_FEN, {"*"}},
        // White is on move after the engine's reply: white keeps the position, go plays white.
        {"new e2e4 white go", START_FEN, {"e2e4", "*", "*"}},
        {"new e2e4 new e2e4 white d2d4", START_FEN, {"e2e4", "*", "new", "e2e4", "*", "d2d4", "*"}},
        // Only the last of a pair counts, as front ends send them around a clock update.
        {"new e2e4 black white go", START_FEN, {"e2e4", "*", "*"}},
        // Black on move, the engine playing white: e2e4 is not black's move, e7e5 is.
        {"new black e2e4 go", BLACK_START_FEN, {"!e2e4", "*"}},
        {"new black e7e5", BLACK_START_FEN, {"e7e5", "*"}},
    };
    for (const auto& c : cases) {
        ProgramResult r = runDriver(c.input + "\nquit\n");
        const std::vector<std::string> lines = korvalen::test::outputLines(replies(r));
        std::optional<Referee> referee(std::in_place, c.startFen);
        std::size_t next = 0;
        for (const std::string& answer : c.answers) {
            if (answer == "new") {
                referee.emplace(c.startFen);
                continue;
            }
            if (answer != "*" && !answer.starts_with("!")) {
                ASSERT_TRUE(referee->play(answer)) << c.input << ": " << answer;
                continue;
            }
            ASSERT_LT(next, lines.size()) << c.input << ": " << replies(r);
            const std::string& line = lines[next++];
            if (answer == "*") {
                EXPECT_TRUE(referee->play(movedText(line))) << c.input << ": " << line;
            } else {
                EXPECT_EQ(line, "Illegal move: " + answer.substr(1)) << c.input;
            }
        }
        EXPECT_EQ(next, lines.size()) << c.input << ": " << replies(r);
        EXPECT_EQ(r.err, "") << c.input;
        EXPECT_EQ(r.exitCode, 0) << c.input;
    }
}

// Plays a whole game against the program as White, the front end choosing its moves with `choose`,
// until the game ends or `maxMoves` moves of the front end; returns every line the driver
// wrote after the feature line and checks each engine move on the referee's board.
template <typename Choose>
std::vector<std::string> playAsWhite(Referee& referee, Choose choose, int maxMoves,
                                     std::string& errors) {
    using namespace std::chrono_literals;
    korvalen::test::ProgramSession session(KORVALEN_QUICK_BINARY);
    session.send("xboard\nnew\n");
    std::vector<std::string> lines;
    if (!session.waitForLine("feature ", 20s)) return {"<no feature line>"};
    auto engineReply = [&]() -> bool {
        std::optional<std::string> line = session.readLine(20s);
        if (!line) return false;
        lines.push_back(*line);
        std::string move = movedText(*line);
        return !move.empty() && referee.play(move);
    };
    for (int moves = 0; moves < maxMoves && !referee.over(); ++moves) {
        std::string move = choose(referee);
        if (!referee.play(move)) return lines;
        session.send(move + "\n");
        if (referee.over()) break;
        if (!engineReply()) return lines;
    }
    if (referee.over()) {
        if (std::optional<std::string> line = session.readLine(20s)) lines.push_back(*line);
    }
    session.send("quit\n");
    if (session.wait(20s) != 0) lines.push_back("<no clean exit>");
    errors = session.errors();
    return lines;
}

TEST(XBoardDriverTest, MateByTheFrontEndIsFollowedByItsResultLine) {
    // The front end takes a mate when it has one and otherwise looks deeper than the quick
    // engine does, which loses in the end.
    Referee referee;
    std::string errors;
    std::vector<std::string> lines = playAsWhite(
        referee,
        [](Referee& r) {
            for (const std::string& move : r.legalMoves())
                if (r.mates(move)) return move;
            return r.searchedMove(8);
        },
        200, errors);
    ASSERT_TRUE(referee.over());
    ASSERT_EQ(referee.winner(), logic::WHITE);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "1-0 {White mates}");
    // One move line for every move the front end made but the last, and nothing else.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_NE(movedText(lines[i]), "") << lines[i];
    EXPECT_EQ(errors, "");
}

TEST(XBoardDriverTest, MateByTheEngineFollowsItsMoveLine) {
    // The front end walks into a mate: it plays a move that allows one whenever it can, and
    // otherwise weakens its king's diagonal.
    const std::vector<std::string> weakening{"f2f3", "g2g4", "h2h4", "e1f2", "d2d3", "e2e3"};
    Referee referee;
    std::string errors;
    std::vector<std::string> lines = playAsWhite(
        referee,
        [&](Referee& r) {
            std::vector<std::string> legal = r.legalMoves();
            for (const std::string& move : legal)
                if (r.allowsMate(move)) return move;
            for (const std::string& move : weakening)
                if (std::find(legal.begin(), legal.end(), move) != legal.end()) return move;
            return legal.front();
        },
        100, errors);
    ASSERT_TRUE(referee.over());
    ASSERT_EQ(referee.winner(), logic::BLACK);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(movedText(lines[lines.size() - 2]), "");
    EXPECT_EQ(lines.back(), "0-1 {Black mates}");
    EXPECT_EQ(errors, "");
}

}  // namespace
