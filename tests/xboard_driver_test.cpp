// Black-box tests of the XBoard driver: the real program entered with "xboard" at the mode
// prompt, with scripted standard input.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "logic/board.h"
#include "logic/human_player.h"
#include "support/console_text.h"
#include "support/program.h"

namespace {

using korvalen::testing::expectedBanner;
using korvalen::testing::modePrompt;
using korvalen::testing::ProgramResult;
using korvalen::testing::runProgram;
namespace logic = korvalen::logic;

// The newline belongs to the constant so that it can be compared with raw output as it stands. The
// test that waits for a single line cuts it off again.
const std::string featureLine = "feature myname=\"KorVALEN 0.2b\" sigint=0 sigterm=0 analyze=0\n";

// The added first line answers the mode prompt, so `input` holds only what the driver itself
// reads. An empty `input` therefore means that the driver meets the end of its input at once.
ProgramResult runDriver(const std::string& input) {
    return runProgram(KORVALEN_QUICK_BINARY, "xboard\n" + input);
}

// Everything the program writes before the driver reads its first token.
std::string opening(const std::string& out) {
    return expectedBanner(out) + modePrompt + "\n" + featureLine;
}

// What the driver wrote after its feature line.
std::string replies(const ProgramResult& r) {
    // The expected start is built from the same run's output and then compared as a prefix.
    std::string start = opening(r.out);
    // When the prefix is wrong, the marker and the whole output come back instead of a cut at a
    // meaningless place. The caller's comparison then fails with the real text in its message.
    // `substr` clamps its length, so an output shorter than the prefix simply compares unequal.
    if (r.out.substr(0, start.size()) != start) return "<no feature line>\n" + r.out;
    return r.out.substr(start.size());
}

// Keeps the position of the game as the front end sees it and says which moves are legal.
class Referee {
public:
    // The board's side to move picks the player, so a test replays a game by calling this once per
    // half-move, White first, without naming a side.
    bool play(const std::string& text) { return board_.player(board_.sideToMove)->play(text); }

private:
    // The players stand before the board because the board's initializer takes their addresses.
    // Members are built in declaration order and destroyed in reverse, so the board never outlives
    // them.
    logic::HumanPlayer white_{logic::WHITE};
    logic::HumanPlayer black_{logic::BLACK};
    logic::Board board_{&white_, &black_};
};

// The move of a line "move e7e5", or "" when the line is not a move line of four characters.
std::string movedText(const std::string& line) {
    static const std::regex moveLine("move ([a-h][1-8][a-h][1-8])");
    std::smatch match;
    // `regex_match` needs the whole line to fit: "move e7e5" gives "e7e5", while "Illegal move:
    // e2e5", a five-character promotion or text with a second line gives "".
    return std::regex_match(line, match, moveLine) ? match[1].str() : "";
}

// No input follows the mode line, so the whole output must be the opening and the end of input
// must count as a normal exit.
TEST(XBoardDriverTest, FeatureLineFollowsTheModePromptAtOnce) {
    ProgramResult r = runDriver("");
    EXPECT_EQ(r.out, opening(r.out));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// A session keeps standard input open, unlike `runDriver`, whose input is complete from the start.
// Output held back in a buffer until the next command or the exit would make the wait for the
// feature line run out.
TEST(XBoardDriverTest, FeatureLineIsWrittenBeforeAnyInputArrives) {
    korvalen::testing::ProgramSession session(KORVALEN_QUICK_BINARY);
    session.send("xboard\n");
    EXPECT_EQ(session.waitForLine("feature ", std::chrono::seconds(20)),
              featureLine.substr(0, featureLine.size() - 1));
    session.send("quit\n");
    EXPECT_EQ(session.wait(std::chrono::seconds(20)), 0);
    EXPECT_EQ(session.errors(), "");
}

// All rows go to one process as one line of tokens, and the expected text is the rows' replies
// joined in order. A silent row adds nothing, so an unexpected reply shows up as extra text
// between its neighbours. State carries over from row to row, which is why no row may start a
// game: after "new", "e2e4" would no longer be an unknown command.
TEST(XBoardDriverTest, CommandTableBeforeAGame) {
    struct Row {
        std::string token;
        std::string reply;
    };
    const std::string unknown = "Error (unknown command): ";
    // This reply has no space after its colon, unlike the other one: "force" gives "telluser
    // unimplemented command!:force".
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
        {"protover", unknown + "protover\n"},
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
    };
    std::string input;
    std::string expected;
    for (const Row& row : rows) {
        input += row.token + " ";
        expected += row.reply;
    }
    // The closing "quit" also covers the "qxyz" row: had that token ended the driver, the replies
    // of the rows after it would be absent.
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

// The tokens after "quit" would each leave a trace if they were read, "zzz" an error line and "new
// e2e4" a move, so empty replies show that nothing after "quit" is acted on.
TEST(XBoardDriverTest, QuitEndsAtOnce) {
    ProgramResult r = runDriver("quit\nzzz new e2e4\n");
    EXPECT_EQ(replies(r), "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// The three inputs end in different states: a game just begun, a game after a front-end move, and
// no game at all. The first two also end without a newline, so their last token is closed by the
// end of input. Replies are not compared here, only a normal exit.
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
    // Only the last newline is removed. A second reply line would leave a newline inside `line`,
    // which `movedText` turns into "", so the next check also proves that there was just one line.
    std::string line = reply.substr(0, reply.size() - 1);
    ASSERT_NE(movedText(line), "") << reply;
    // The test fixes no particular answer. The referee repeats e2e4 to bring Black to move and
    // then judges whatever the engine chose.
    Referee referee;
    ASSERT_TRUE(referee.play("e2e4"));
    EXPECT_TRUE(referee.play(movedText(line))) << line;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// After "new", "O-O" is refused as a move, whereas the command table above expects it to be an
// unknown command before a game. Castling is impossible in the initial position because bishop and
// knight stand between king and rook.
TEST(XBoardDriverTest, IllegalMoveIsRefusedAndNothingElseHappens) {
    ProgramResult r = runDriver("new\ne2e5\nO-O\nquit\n");
    EXPECT_EQ(replies(r), "Illegal move: e2e5\nIllegal move: O-O\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(XBoardDriverTest, BlackThenGoLetsTheEnginePlayWhite) {
    // While the engine is to move, a move from the front end is refused.
    ProgramResult r = runDriver("new\nblack\ne2e4\ngo\nquit\n");
    std::string reply = replies(r);
    // e2e4 is a legal first move for White, so its refusal comes from whose turn it is and not
    // from the move.
    const std::string refusal = "Illegal move: e2e4\n";
    ASSERT_EQ(reply.substr(0, refusal.size()), refusal) << reply;
    std::string line = reply.substr(refusal.size());
    ASSERT_EQ(line.back(), '\n');
    line.pop_back();
    Referee referee;
    // The referee is still at the initial position here, so the reply passes only if it is a move
    // of White.
    EXPECT_TRUE(referee.play(movedText(line))) << reply;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(XBoardDriverTest, NewAndWhiteStartAFreshGame) {
    // Each e2e4 is legal only in a new game from the initial position.
    ProgramResult r = runDriver("new e2e4 new e2e4 white e2e4 quit\n");
    std::vector<std::string> moveLines;
    std::string reply = replies(r);
    // Cuts the replies at their newlines. Text after the last newline is not collected.
    for (std::size_t start = 0, end; (end = reply.find('\n', start)) != std::string::npos;
         start = end + 1)
        moveLines.push_back(reply.substr(start, end - start));
    // One line is expected for each of the three e2e4. The loop below then shows that the lines
    // are moves and not refusals.
    ASSERT_EQ(moveLines.size(), 3u) << reply;
    for (const std::string& line : moveLines) {
        // A new referee per line, since each answer belongs to a game of its own.
        Referee referee;
        ASSERT_TRUE(referee.play("e2e4"));
        EXPECT_TRUE(referee.play(movedText(line))) << line;
    }
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
