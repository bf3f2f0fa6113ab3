// Black-box tests of the console front end: the real program with scripted standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/console_text.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace {

using korvalen::test::expectedBanner;
using korvalen::test::Grid;
using korvalen::test::isBannerFirstLine;
using korvalen::test::isCoordinateMove;
using korvalen::test::modePrompt;
using korvalen::test::movePrompt;
using korvalen::test::ProgramResult;
using korvalen::test::runProgram;

ProgramResult run(const std::string& input) {
    return runProgram(KORVALEN_QUICK_BINARY, input);
}

// The banner, the mode prompt answered by `mode`, and its title line.
std::string gameStart(const std::string& out, const std::string& title) {
    return expectedBanner(out) + modePrompt + "\n" + title + "\n\n";
}

// What a person-against-person game prints for `moves`, each accepted, from the first board
// to the prompt after the last move (or, with `result`, to the result line and final board).
std::string hhGame(const std::string& out, const std::vector<std::string>& moves,
                   const std::string& result = "") {
    Grid grid;
    std::string text = gameStart(out, "Human Vs Human");
    for (const std::string& move : moves) {
        text += grid.picture() + movePrompt + "\n";
        grid.move(move);
    }
    if (!result.empty()) return text + result + "\n" + grid.picture();
    return text + grid.picture() + movePrompt + "\n";
}

std::string script(const std::vector<std::string>& tokens) {
    std::string text;
    for (const std::string& token : tokens)
        text += token + "\n";
    return text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

// Whether the text is one line "[info] move e7e5 thought in 0 seconds".
bool isEngineMoveLine(const std::string& text) {
    const std::string prefix = "[info] move ";
    const std::string middle = " thought in ";
    const std::string suffix = " seconds\n";
    if (!text.starts_with(prefix) || !text.ends_with(suffix)) return false;
    std::string rest = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    std::size_t at = rest.find(middle);
    if (at == std::string::npos || !isCoordinateMove(rest.substr(0, at))) return false;
    std::string seconds = rest.substr(at + middle.size());
    return !seconds.empty() && seconds.find_first_not_of("0123456789") == std::string::npos;
}

int count(const std::string& text, const std::string& part) {
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

TEST(ConsoleTest, BannerThenQuitAtTheModePrompt) {
    ProgramResult r = run("quit\n");
    EXPECT_EQ(r.out, expectedBanner(r.out) + modePrompt + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleTest, BannerShowsTheVersionAndABuildDate) {
    ProgramResult r = run("quit\n");
    std::string first = r.out.substr(0, r.out.find('\n'));
    EXPECT_TRUE(isBannerFirstLine(first)) << first;
    EXPECT_TRUE(isBannerFirstLine("KorVALEN 0.2b -- May  3 2007"));
    EXPECT_FALSE(isBannerFirstLine("KorVALEN 0.2b -- May 3 2007"));
}

TEST(ConsoleTest, InvalidModeTokensAskAgain) {
    // Blanks and empty lines before a token are skipped; tokens are compared case and all.
    ProgramResult r = run("   \n\n  HC\tQuit\nxboard2 c quit\n");
    std::string again = modePrompt + "\nCommand not valid! Please choose another one...\n";
    EXPECT_EQ(r.out, expectedBanner(r.out) + again + again + again + again + modePrompt + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleTest, EndOfInputEndsAtTheModePrompt) {
    for (const std::string input : {"", "  \n\n", "hx\n"}) {
        ProgramResult r = run(input);
        std::string refused =
            input == "hx\n" ? modePrompt + "\nCommand not valid! Please choose another one...\n"
                            : "";
        EXPECT_EQ(r.out, expectedBanner(r.out) + refused + modePrompt + "\n") << input;
        EXPECT_EQ(r.exitCode, 0) << input;
        EXPECT_EQ(r.err, "");
    }
}

TEST(ConsoleTest, QuitAtTheFirstMovePrompt) {
    ProgramResult r = run("  hc\nquit\ne2e4\n");
    EXPECT_EQ(r.out, gameStart(r.out, "Human Vs CPU") + Grid().picture() + movePrompt + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleTest, EndOfInputEndsAtTheMovePrompt) {
    // The last token needs no line end; the prompt after it meets the end of input.
    ProgramResult r = run("hh\ne2e4");
    EXPECT_EQ(r.out, hhGame(r.out, {"e2e4"}));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleTest, TwoTokensOnOneLineChooseTheModeAndMakeTheFirstMove) {
    ProgramResult r = run("hh e2e4\nquit\n");
    EXPECT_EQ(r.out, hhGame(r.out, {"e2e4"}));
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleTest, PersonAgainstEngineGetsAnAnswerToEachMove) {
    ProgramResult r = run("hc e2e4\nquit\n");
    Grid grid;
    std::string start = gameStart(r.out, "Human Vs CPU") + grid.picture() + movePrompt + "\n";
    start += grid.move("e2e4").picture();
    ASSERT_EQ(r.out.substr(0, start.size()), start);
    // The engine's move, one more board, and the prompt that "quit" answers.
    std::string rest = r.out.substr(start.size());
    EXPECT_EQ(count(rest, "\n    a b c d e f g h \n\n"), 1) << rest;
    EXPECT_TRUE(rest.ends_with("    a b c d e f g h \n\n" + movePrompt + "\n")) << rest;
    EXPECT_NE(rest.substr(0, rest.size() - movePrompt.size() - 1), grid.picture());
    EXPECT_TRUE(isEngineMoveLine(r.err)) << r.err;
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleTest, EngineAsWhiteMovesBeforeThePersonIsAsked) {
    ProgramResult r = run("ch\nquit\n");
    std::string start = gameStart(r.out, "CPU Vs Human") + Grid().picture();
    ASSERT_EQ(r.out.substr(0, start.size()), start);
    std::string rest = r.out.substr(start.size());
    EXPECT_EQ(count(rest, "\n    a b c d e f g h \n\n"), 1) << rest;
    EXPECT_TRUE(rest.ends_with("    a b c d e f g h \n\n" + movePrompt + "\n")) << rest;
    EXPECT_EQ(count(r.err, "[info] move "), 1) << r.err;
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleTest, FoolsMateEndsWithBlackWinsAndTheFinalBoard) {
    std::vector<std::string> moves{"f2f3", "e7e5", "g2g4", "d8h4"};
    // Tokens after the end of the game are never read.
    ProgramResult r = run("hh\n" + script(moves) + "e2e4\n");
    EXPECT_EQ(r.out, hhGame(r.out, moves, "Black wins."));
    EXPECT_TRUE(
        r.out.ends_with("Black wins.\n\n"
                        "8   r n b - k b n r \n"
                        "7   p p p p - p p p \n"
                        "6   - - - - - - - - \n"
                        "5   - - - - p - - - \n"
                        "4   - - - - - - P q \n"
                        "3   - - - - - P - - \n"
                        "2   P P P P P - - P \n"
                        "1   R N B Q K B N R \n"
                        "\n"
                        "    a b c d e f g h \n"
                        "\n"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleTest, MateOfBlackEndsWithWhiteWins) {
    // Scholar's mate.
    std::vector<std::string> moves{"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"};
    ProgramResult r = run("hh\n" + script(moves));
    EXPECT_EQ(r.out, hhGame(r.out, moves, "White wins."));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// Each refused text gets the line "Invalid move." and the board again, whatever is wrong with
// it: no such move, or a text that is no move (more than four squares' letters and digits with a
// promotion letter, or a letter that names no piece a pawn becomes).
TEST(ConsoleTest, RefusedMovesAreAnsweredAndTheBoardIsShownAgain) {
    struct Refusal {
        std::string text;
        std::string info;                 // what the player says on the error stream
        std::vector<std::string> before;  // moves played first, each accepted
    };
    const std::string noSuchMove = "[info] Mossa non valida\n";
    const std::string notAMove = "[info] la mossa specificata non e' valida\n" + noSuchMove;
    // White's pawn on b7, next to black's rook on a8; white to move.
    const std::vector<std::string> pawnOnB7{"a2a4", "b7b5", "a4b5", "a7a6",
                                            "b5a6", "c8b7", "a6b7", "b8c6"};
    const std::vector<Refusal> refusals{
        {"e2e5", noSuchMove, {}},   // not a move of the pawn
        {"e7e5", noSuchMove, {}},   // the other side's pawn
        {"e3e4", noSuchMove, {}},   // empty origin
        {"e1c1", noSuchMove, {}},   // castling through pieces
        {"g1f3q", noSuchMove, {}},  // a promotion letter on a move that promotes nothing
        {"hello", notAMove, {}},
        {"O-O", notAMove, {}},
        {"e2e4zzz", notAMove, {}},
        {"e2e4e4", notAMove, {}},
        {"e2e4" + std::string(1000, 'x'), notAMove, {}},
        {"b7a8k", notAMove, pawnOnB7},  // no pawn becomes a king
        {"b7a8x", notAMove, pawnOnB7},
        {"b7a8qq", notAMove, pawnOnB7},
    };
    for (const Refusal& refusal : refusals) {
        const std::string label = refusal.text.substr(0, 12);
        ProgramResult r = run("hh\n" + script(refusal.before) + refusal.text + "\ne2e4\n");
        Grid grid;
        std::string expected = gameStart(r.out, "Human Vs Human");
        for (const std::string& move : refusal.before) {
            expected += grid.picture() + movePrompt + "\n";
            grid.move(move);
        }
        expected +=
            grid.picture() + movePrompt + "\nInvalid move.\n" + grid.picture() + movePrompt + "\n";
        expected += grid.move("e2e4").picture() + movePrompt + "\n";
        EXPECT_EQ(r.out, expected) << label;
        EXPECT_EQ(r.err, refusal.info) << label;
        EXPECT_EQ(r.exitCode, 0) << label;
    }
}

// One token of sixteen million letters, without a blank: refused like any other, and read in
// time that grows with its length only (it once took minutes).
TEST(ConsoleTest, AHugeTokenIsRefusedLikeAnyOther) {
    ProgramResult r = run("hh\n" + std::string(16'000'000, 'x') + "\nquit\n");
    ASSERT_FALSE(r.timedOut);
    Grid grid;
    EXPECT_EQ(r.out, gameStart(r.out, "Human Vs Human") + grid.picture() + movePrompt +
                         "\nInvalid move.\n" + grid.picture() + movePrompt + "\n");
    EXPECT_EQ(r.exitCode, 0);
}

// The lines of the output from the first that starts with `from` to the first after it that
// starts with `to`, both included; empty when there are none.
std::vector<std::string> linesBetween(const std::string& out, const std::string& from,
                                      const std::string& to) {
    std::vector<std::string> kept;
    for (const std::string& line : korvalen::test::outputLines(out)) {
        if (kept.empty() && !line.starts_with(from)) continue;
        kept.push_back(line);
        if (kept.size() > 1 && line.starts_with(to)) break;
    }
    return kept;
}

// Refused moves and a game that cannot be written change nothing: the position with its
// counters (fen) and the history (pgn) read as without them.
TEST(ConsoleTest, RefusedInputLeavesThePositionAndTheHistory) {
    const std::string moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "e2e4"};
    const std::string refusedEach[] = {"e2e5", "a8a1", "xyz", "e1g1", "pgn /nonexistent/x.pgn"};
    std::string plain = "hh\n";
    std::string noisy = "hh\n";
    for (const std::string& move : moves) {
        plain += move + "\n";
        for (const std::string& token : refusedEach)
            noisy += token + "\n";
        noisy += move + "\n";
    }
    const std::string shown = "fen\npgn\nquit\n";
    const ProgramResult unrefused = run(plain + shown);
    const ProgramResult refused = run(noisy + shown);
    const std::vector<std::string> fen = linesBetween(unrefused.out, "rnbqkbnr/", "");
    ASSERT_FALSE(fen.empty()) << unrefused.out;
    EXPECT_EQ(fen[0], "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3");
    EXPECT_EQ(linesBetween(refused.out, "rnbqkbnr/", ""), fen);
    const std::vector<std::string> history = linesBetween(unrefused.out, "[Event", "1. ");
    ASSERT_FALSE(history.empty()) << unrefused.out;
    EXPECT_EQ(history.back(), "1. Nf3 Nf6 2. Ng1 Ng8 3. e4 *");
    EXPECT_EQ(linesBetween(refused.out, "[Event", "1. "), history);
    const std::vector<std::string> lines = korvalen::test::outputLines(refused.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Invalid move."), 20);
}

// A damaged book (the program's own, cut in the middle of a record) is not used: one line says
// so, and the engine searches its moves instead.
TEST(ConsoleTest, ADamagedBookIsSkippedWithOneLineAndTheEngineSearches) {
    korvalen::test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::filesystem::create_directories(folder / "data");
    const std::string book =
        korvalen::test::fileContent(std::string(KORVALEN_SOURCE_DIR) + "/data/book");
    ASSERT_GT(book.size(), 1000u);
    std::ofstream(folder / "data/book", std::ios::binary) << book.substr(0, book.size() - 30);
    const ProgramResult r = korvalen::test::runProgram(KORVALEN_QUICK_BINARY, "ch\nquit\n", {},
                                                       std::chrono::seconds(60), folder.path());
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<std::string> errors = korvalen::test::outputLines(r.err);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& line) { return line.starts_with("[error]"); }),
              1)
        << r.err;
    EXPECT_EQ(errors.front(),
              "[error] the book data/book ends in a partial record; the engine searches "
              "instead");
    // The engine played its first move, and the person was asked for theirs.
    EXPECT_NE(r.err.find("[info] move "), std::string::npos) << r.err;
    const std::vector<std::string> lines = korvalen::test::outputLines(r.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), movePrompt), 1) << r.out;
}

TEST(ConsoleTest, MoveIntoCheckIsRefused) {
    // 1 e4 f5 2 Qh5+: a7a6 would leave the black king in check; g7g6 blocks.
    std::vector<std::string> moves{"e2e4", "f7f5", "d1h5"};
    ProgramResult r = run("hh\n" + script(moves) + "a7a6\ng7g6\n");
    Grid grid;
    std::string expected = gameStart(r.out, "Human Vs Human");
    for (const std::string& move : moves) {
        expected += grid.picture() + movePrompt + "\n";
        grid.move(move);
    }
    expected +=
        grid.picture() + movePrompt + "\nInvalid move.\n" + grid.picture() + movePrompt + "\n";
    expected += grid.move("g7g6").picture() + movePrompt + "\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "[info] Mossa non valida, vai/sei in scacco!\n");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleTest, StalemateEndsTheGameAsADraw) {
    // A known ten-move stalemate: black to move after Qe6 has no legal move and is not in check.
    std::vector<std::string> moves{"c2c4", "h7h5", "h2h4", "a7a5", "d1a4", "a8a6", "a4a5",
                                   "a6h6", "a5c7", "f7f6", "c7d7", "e8f7", "d7b7", "d8d3",
                                   "b7b8", "d3h7", "b8c8", "f7g6", "c8e6"};
    ProgramResult r = run("hh\n" + script(moves));
    EXPECT_EQ(r.out, hhGame(r.out, moves, "Draw by stalemate."));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleTest, ThreefoldRepetitionEndsTheGameAsADraw) {
    // The knights go out and back twice: the initial position stands for the third time.
    std::vector<std::string> moves{"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
    ProgramResult r = run("hh\n" + script(moves));
    EXPECT_EQ(r.out, hhGame(r.out, moves, "Draw by threefold repetition."));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleTest, EngineAgainstEnginePlaysAWholeGame) {
    ProgramResult r = runProgram(KORVALEN_QUICK_BINARY, "cc\n", {}, std::chrono::minutes(5));
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    std::string start = gameStart(r.out, "CPU Vs CPU") + Grid().picture();
    ASSERT_EQ(r.out.substr(0, start.size()), start);
    EXPECT_EQ(count(r.out, movePrompt), 0);
    // One board before every move and the final one after the result line.
    std::vector<std::string> out = lines(r.out);
    int boards = count(r.out, "\n    a b c d e f g h \n\n");
    std::vector<std::string> err = lines(r.err);
    std::string resultLine = out[out.size() - 13];
    const std::vector<std::string> results{"White wins.",
                                           "Black wins.",
                                           "Draw by stalemate.",
                                           "Draw by the fifty-move rule.",
                                           "Draw by threefold repetition.",
                                           "Draw by insufficient material."};
    EXPECT_NE(std::find(results.begin(), results.end(), resultLine), results.end()) << resultLine;
    int engineMoves = 0;
    for (const std::string& line : err) {
        if (line.starts_with("[info] move ")) ++engineMoves;
        EXPECT_TRUE(line.starts_with("[info] ")) << line;
    }
    EXPECT_EQ(boards, engineMoves + 1);
}

}  // namespace
