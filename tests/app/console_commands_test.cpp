// Black-box tests of the commands at the console's move prompt, of quit and the end of input
// while the engine is on move, and of the book found from any working directory: the real
// program with scripted standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/pgn_reader.h"
#include "logic/board.h"
#include "logic/move.h"
#include "support/chess_js.h"
#include "support/console_text.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace korvalen {
namespace {

using namespace std::chrono_literals;
using test::expectedBanner;
using test::Grid;
using test::modePrompt;
using test::movePrompt;
using test::ProgramResult;
using test::runProgram;

const std::string START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

ProgramResult run(const std::string& input, const std::string& workingDirectory = "") {
    return runProgram(KORVALEN_QUICK_BINARY, input, {}, 60s, workingDirectory);
}

std::string gameStart(const std::string& out, const std::string& title) {
    return expectedBanner(out) + modePrompt + "\n" + title + "\n\n";
}

// A move prompt answered, and what was written until the next one.
std::string answered(const std::string& answer) {
    return movePrompt + "\n" + answer;
}

std::string script(const std::vector<std::string>& tokens) {
    std::string text;
    for (const std::string& token : tokens)
        text += token + "\n";
    return text;
}

bool isLegalIn(const std::string& fen, const std::string& moveText) {
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    return board && std::unique_ptr<logic::Move>(board->findMoveByText(moveText)) != nullptr;
}

TEST(ConsoleCommands, HelpListsEveryCommandAndTheMoveSyntax) {
    ProgramResult r = run("hh\nhelp\ne2e4\n");
    Grid grid;
    const std::string start = gameStart(r.out, "Human Vs Human") + grid.picture();
    ASSERT_TRUE(r.out.starts_with(start + movePrompt + "\n")) << r.out;
    const std::string after = grid.move("e2e4").picture() + movePrompt + "\n";
    ASSERT_TRUE(r.out.ends_with(movePrompt + "\n" + after)) << r.out;
    // Between the two prompts: the help, one line a command, then the prompt again.
    const std::size_t from = start.size() + movePrompt.size() + 1;
    const std::string help =
        r.out.substr(from, r.out.size() - from - movePrompt.size() - 1 - after.size());
    std::vector<std::string> helpLines = test::outputLines(help);
    for (const std::string word : {"help", "undo", "hint", "fen", "pgn [FILE]", "analyse [MS]",
                                   "level N", "time S", "time M N I", "syzygy PATH", "quit"}) {
        EXPECT_EQ(std::count_if(helpLines.begin(), helpLines.end(),
                                [&](const std::string& line) { return line.starts_with(word); }),
                  1)
            << word << " in\n"
            << help;
    }
    for (const std::string move : {"e2e4", "e1g1", "e1c1", "e7e8n"})
        EXPECT_NE(help.find(move), std::string::npos) << move << " in\n" << help;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleCommands, FenShowsThePositionAndChangesNothing) {
    ProgramResult r = run("hh\nfen\ne2e4\nfen\nquit\n");
    Grid grid;
    std::string expected = gameStart(r.out, "Human Vs Human") + grid.picture() +
                           answered(START_FEN + "\n") + answered("");
    expected += grid.move("e2e4").picture();
    expected += answered("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n") +
                movePrompt + "\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
}

TEST(ConsoleCommands, UndoAtTheStartIsRefusedInOneLine) {
    for (const std::string mode : {"hh", "hc"}) {
        ProgramResult r = run(mode + "\nundo\nquit\n");
        const std::string title = mode == "hh" ? "Human Vs Human" : "Human Vs CPU";
        EXPECT_EQ(r.out, gameStart(r.out, title) + Grid().picture() +
                             answered("Nothing to take back.\n") + movePrompt + "\n")
            << mode;
        EXPECT_EQ(r.exitCode, 0);
    }
    // The engine's first move is not the person's to take back.
    ProgramResult r = run("ch\nundo\nquit\n");
    EXPECT_TRUE(r.out.ends_with(answered("Nothing to take back.\n") + movePrompt + "\n")) << r.out;
}

TEST(ConsoleCommands, UndoTakesBackOneMoveBetweenPeople) {
    ProgramResult r = run("hh\ne2e4\ne7e5\nundo\nfen\nquit\n");
    Grid grid;
    std::string expected = gameStart(r.out, "Human Vs Human") + grid.picture() + answered("");
    expected += grid.move("e2e4").picture() + answered("");
    expected += grid.move("e7e5").picture() + answered("");
    // The board as after a move, then the prompt for black again.
    expected += grid.move("e5e7").picture() +
                answered("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n") +
                movePrompt + "\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleCommands, UndoTakesBackThePersonsMoveAndTheEnginesReply) {
    // hc: twice back to the initial position, the person on move each time.
    ProgramResult hc = run("hc\ne2e4\nd2d4\nundo\nundo\nfen\nundo\nquit\n");
    const std::string back = Grid().picture() + answered(START_FEN + "\n") +
                             answered("Nothing to take back.\n") + movePrompt + "\n";
    EXPECT_TRUE(hc.out.ends_with(back)) << hc.out;
    EXPECT_EQ(hc.exitCode, 0);
    // ch: back to the engine's first move, black on move.
    ProgramResult ch = run("ch\nfen\ne7e6\nundo\nfen\nquit\n");
    std::vector<std::string> out = test::outputLines(ch.out);
    std::vector<std::string> fens;
    for (std::size_t i = 1; i < out.size(); ++i)
        if (out[i - 1] == movePrompt && out[i].find('/') != std::string::npos)
            fens.push_back(out[i]);
    ASSERT_EQ(fens.size(), 2u) << ch.out;
    EXPECT_EQ(fens[0], fens[1]);
    EXPECT_NE(fens[0].find(" b KQkq "), std::string::npos) << fens[0];
}

TEST(ConsoleCommands, UndoKeepsTheRepetitionRecord) {
    // The knights go out and back twice, with one move taken back and played again on the way:
    // the draw comes on the same move as without it.
    std::vector<std::string> moves{"g1f3", "g8f6", "f3g1", "f6g8", "g1f3",
                                   "undo", "g1f3", "g8f6", "f3g1", "f6g8"};
    ProgramResult r = run("hh\n" + script(moves) + "quit\n");
    EXPECT_TRUE(r.out.ends_with("Draw by threefold repetition.\n" + Grid().picture())) << r.out;
    EXPECT_EQ(r.exitCode, 0);
}

// The move in a line "Hint: e2e4" that follows a prompt, checked to be legal in `fen`.
void expectHint(const ProgramResult& r, const std::string& fen) {
    const std::string marker = movePrompt + "\nHint: ";
    std::size_t at = r.out.find(marker);
    ASSERT_NE(at, std::string::npos) << r.out;
    at += marker.size();
    const std::string move = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_TRUE(test::isCoordinateMove(move)) << move;
    EXPECT_TRUE(isLegalIn(fen, move)) << move << " in " << fen;
}

TEST(ConsoleCommands, HintNamesALegalMoveWithoutPlayingIt) {
    // From the book at the start, from a search out of it; in a game of two people too.
    ProgramResult book = run("hc\nhint\nfen\nquit\n");
    expectHint(book, START_FEN);
    EXPECT_TRUE(book.out.ends_with(answered(START_FEN + "\n") + movePrompt + "\n")) << book.out;
    const std::string outOfBook = "r1bqkbnr/pppppppp/2n5/8/7P/8/PPPPPPP1/RNBQKBNR w KQkq - 1 2";
    ProgramResult searched = run("hh\nh2h4\nb8c6\nhint\nfen\nquit\n");
    expectHint(searched, outOfBook);
    EXPECT_TRUE(searched.out.ends_with(answered(outOfBook + "\n") + movePrompt + "\n"))
        << searched.out;
    EXPECT_EQ(searched.err, "");
}

TEST(ConsoleCommands, LevelSetsTheEnginesStrengthAndTheGameGoesOn) {
    // Out of the book, so that the engine searches at that level.
    ProgramResult r = run("hc\nlevel 5\nh2h4\nfen\nlevel 20\nquit\n");
    const std::string start = gameStart(r.out, "Human Vs CPU") + Grid().picture();
    EXPECT_TRUE(r.out.starts_with(start + answered("Level 5.\n") + movePrompt + "\n")) << r.out;
    EXPECT_TRUE(r.out.ends_with(answered("Level 20.\n") + movePrompt + "\n")) << r.out;
    // The engine answered h2h4: white is on move again.
    std::vector<std::string> out = test::outputLines(r.out);
    auto fen = std::find_if(out.begin(), out.end(), [](const std::string& line) {
        return line.find("/7P/") != std::string::npos;
    });
    ASSERT_NE(fen, out.end()) << r.out;
    EXPECT_NE(fen->find(" w "), std::string::npos) << *fen;
    EXPECT_EQ(r.out.find("Invalid move."), std::string::npos);
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleCommands, LevelOutsideOneToTwentyIsRefusedInOneLine) {
    const std::string refusal = "The level is a number from 1 to 20; it stays as it was.\n";
    for (const std::string command :
         {"level 0", "level 21", "level x", "level", "level 5.5", "level 5 6", "level -3"}) {
        ProgramResult r = run("hh\n" + command + "\nfen\nquit\n");
        EXPECT_EQ(r.out, gameStart(r.out, "Human Vs Human") + Grid().picture() + answered(refusal) +
                             answered(START_FEN + "\n") + movePrompt + "\n")
            << command;
        EXPECT_EQ(r.exitCode, 0) << command;
    }
}

TEST(ConsoleCommands, SyzygyNamesTheEnginesTablesAndTellsHowManyItFound) {
    // Out of the book: the engine searches with the tables, which the opening never reaches.
    ProgramResult r = run("hc\nsyzygy " KORVALEN_SOURCE_DIR
                          "/tests/data/syzygy\nh2h4\nsyzygy /no/such/folder\nsyzygy\nquit\n");
    const std::string start = gameStart(r.out, "Human Vs CPU") + Grid().picture();
    EXPECT_TRUE(r.out.starts_with(start + answered("Found 35 tablebases (35 with DTZ).\n") +
                                  movePrompt + "\n"))
        << r.out;
    EXPECT_TRUE(r.out.ends_with(answered("Found 0 tablebases (0 with DTZ).\n") +
                                answered("No endgame tables.\n") + movePrompt + "\n"))
        << r.out;
    EXPECT_EQ(r.out.find("Invalid move."), std::string::npos);
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleCommands, TimeSetsTheEnginesClockAndTheGameGoesOn) {
    ProgramResult r =
        run("hc\ntime\ntime 2\nh2h4\nfen\ntime 40 5 0\ntime   0 0:30 2 \ntime\nquit\n");
    const std::string start = gameStart(r.out, "Human Vs CPU") + Grid().picture();
    EXPECT_TRUE(r.out.starts_with(
        start + answered("The engine's clock: 40 moves in 5 minutes, as the program keeps it.\n") +
        answered("The engine thinks 2 seconds a move.\n") + movePrompt + "\n"))
        << r.out;
    const std::string suddenDeath =
        "The engine's clock: the whole game in 30 seconds, 2 seconds added a move.\n";
    EXPECT_TRUE(r.out.ends_with(answered("The engine's clock: 40 moves in 5 minutes.\n") +
                                answered(suddenDeath) + answered(suddenDeath) + movePrompt + "\n"))
        << r.out;
    // The engine answered h2h4 under its clock: white is on move again.
    EXPECT_NE(r.out.find("/7P/"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" w KQkq - "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Invalid move."), std::string::npos);
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleCommands, TimeRefusesWhatItCannotSetInOneLine) {
    const std::string refusal =
        "The clock is set by time SECONDS (for each move) or time MOVES MINUTES INCREMENT (0 "
        "moves: the whole game); it stays as it was.\n";
    for (const std::string command :
         {"time 0", "time -1", "time x", "time 2.5", "time 86401", "time 40 5", "time 40 5 0 1",
          "time 40 0 0", "time 40 5:60 0", "time 40 :30 0", "time 40 5: 0", "time 1001 5 0",
          "time 40 5 3601", "time 40 -5 0", "time e2e4"}) {
        ProgramResult r = run("hh\n" + command + "\ntime\nquit\n");
        EXPECT_EQ(r.out, gameStart(r.out, "Human Vs Human") + Grid().picture() + answered(refusal) +
                             answered("The engine's clock: 40 moves in 5 minutes, as the program "
                                      "keeps it.\n") +
                             movePrompt + "\n")
            << command;
    }
}

TEST(ConsoleCommands, AnalyseMarksTheGameSoFarAndTheGameGoesOn) {
    ProgramResult r = run("hh\nanalyse\nf2f3\ne7e5\ng2g4\nanalyse 50\nfen\nquit\n");
    const std::string start = gameStart(r.out, "Human Vs Human") + Grid().picture();
    EXPECT_TRUE(r.out.starts_with(start + answered("No move to analyse yet.\n") + movePrompt))
        << r.out;
    const std::string begun = answered("Analysing the 4 positions of the game, 50 ms each.\n");
    const std::size_t at = r.out.find(begun);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string answer = r.out.substr(at + begun.size());
    std::string oneLine = answer;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    // The pawn that opens the way to the mate, marked, with a better line.
    EXPECT_NE(oneLine.find("2. g4?? {-M1/3} (2. "), std::string::npos) << answer;
    EXPECT_NE(answer.find("[Annotator \"KorVALEN 0.2b\"]\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("; Black: 0 inaccuracies, 0 mistakes, 0 blunders.\n" + movePrompt),
              std::string::npos)
        << answer;
    // The record reads back as the game, which goes on.
    app::PgnError error;
    const auto games = app::readPgn(answer.substr(0, answer.find("\nWhite |")), error);
    ASSERT_TRUE(games) << error.line << ": " << error.message << "\n" << answer;
    EXPECT_EQ(games->front().moves, (std::vector<std::string>{"f2f3", "e7e5", "g2g4"}));
    EXPECT_TRUE(r.out.ends_with(
        answered("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2\n") + movePrompt +
        "\n"))
        << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(ConsoleCommands, AnalyseRefusesATimeItCannotUse) {
    const std::string refusal =
        "The analysis takes the milliseconds for each position, from 1 "
        "to 86400000 (1000 without a number).\n";
    for (const std::string command : {"analyse 0", "analyse x", "analyse 5 6", "analyse -5"}) {
        ProgramResult r = run("hh\ne2e4\n" + command + "\nquit\n");
        EXPECT_TRUE(r.out.ends_with(answered(refusal) + movePrompt + "\n")) << command << r.out;
    }
}

// A short game with each kind of SAN: en passant, a promotion to a knight, castling on both
// sides, a check and a knight move told apart by its file.
const std::vector<std::string> SAN_GAME{"e2e4", "d7d5",  "e4e5", "f7f5", "e5f6", "b8c6", "f6g7",
                                        "c8e6", "g7h8n", "d8d6", "g1f3", "e8c8", "d2d3", "d6b4",
                                        "b1d2", "e6g4",  "f1e2", "e7e5", "e1g1"};
const char* const SAN_GAME_MOVES =
    "1. e4 d5 2. e5 f5 3. exf6 Nc6 4. fxg7 Be6 5. gxh8=N Qd6 6. Nf3 O-O-O 7. d3 Qb4+\n"
    "8. Nbd2 Bg4 9. Be2 e5 10. O-O *\n";
const char* const SAN_GAME_FEN = "2kr1bnN/ppp4p/2n5/3pp3/1q4b1/3P1N2/PPPNBPPP/R1BQ1RK1 b - - 1 10";

// The record without its Date tag, whose value is checked to be a date.
std::string withoutDate(const std::string& pgn) {
    const std::string tag = "[Date \"";
    std::size_t at = pgn.find(tag);
    if (at == std::string::npos) return pgn;
    std::size_t end = pgn.find("\"]\n", at);
    std::string date = pgn.substr(at + tag.size(), end - at - tag.size());
    bool shaped = date.size() == 10 && date[4] == '.' && date[7] == '.';
    return pgn.substr(0, at) + (shaped ? "[Date]\n" : "[Date <" + date + ">]\n") +
           pgn.substr(end + 3);
}

TEST(ConsoleCommands, PgnWritesTheGameSoFarToTheScreen) {
    ProgramResult r = run("hh\n" + script(SAN_GAME) + "pgn\nfen\nquit\n");
    const std::string expected = std::string("[Event \"Casual game\"]\n[Site \"?\"]\n[Date]\n") +
                                 "[Round \"-\"]\n[White \"Human\"]\n[Black \"Human\"]\n" +
                                 "[Result \"*\"]\n\n" + SAN_GAME_MOVES + "\n";
    const std::string tail = answered(SAN_GAME_FEN + std::string("\n")) + movePrompt + "\n";
    ASSERT_TRUE(r.out.ends_with(tail)) << r.out;
    const std::string beforeTail = r.out.substr(0, r.out.size() - tail.size());
    const std::size_t at = beforeTail.rfind(movePrompt + "\n[Event");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(withoutDate(beforeTail.substr(at + movePrompt.size() + 1)), expected);
    EXPECT_EQ(r.err, "");
    // The players are named by the mode.
    ProgramResult hc = run("hc\npgn\nquit\n");
    EXPECT_NE(hc.out.find("[White \"Human\"]\n[Black \"KorVALEN\"]\n"), std::string::npos);
    ProgramResult ch = run("ch\npgn\nquit\n");
    EXPECT_NE(ch.out.find("[White \"KorVALEN\"]\n[Black \"Human\"]\n"), std::string::npos);
}

TEST(ConsoleCommands, PgnIntoAFileThatAnotherReaderAccepts) {
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder / "my game.pgn";
    ProgramResult r = run("hh\n" + script(SAN_GAME) + "pgn\npgn   " + path + "  \nquit\n");
    const std::string saved = test::fileContent(path);
    EXPECT_TRUE(r.out.ends_with(answered("Game saved to " + path + ".\n") + movePrompt + "\n"))
        << r.out;
    EXPECT_EQ(r.err, "");
    // The same record as on the screen.
    EXPECT_NE(r.out.find(saved + movePrompt), std::string::npos) << saved;
    test::ReaderAnswer reader = test::readWithChessJs(path);
    ASSERT_TRUE(reader.available) << reader.detail;
    EXPECT_EQ(reader.fen, SAN_GAME_FEN) << reader.detail;
}

TEST(ConsoleCommands, AFileThatCannotBeWrittenIsReportedAndChangesNothing) {
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    for (const std::string& path : {folder / "no such folder/game.pgn", folder.path()}) {
        ProgramResult r = run("hh\ne2e4\npgn " + path + "\nfen\nquit\n");
        Grid grid;
        std::string expected = gameStart(r.out, "Human Vs Human") + grid.picture() + answered("");
        expected += grid.move("e2e4").picture() + answered("") +
                    answered("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n") +
                    movePrompt + "\n";
        EXPECT_EQ(r.out, expected) << path;
        std::vector<std::string> err = test::outputLines(r.err);
        ASSERT_EQ(err.size(), 1u) << r.err;
        EXPECT_TRUE(err[0].starts_with("Cannot write the game to " + path + ": ")) << err[0];
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST(ConsoleCommands, QuitTypedDuringAnEngineGameEndsItAtOnce) {
    // Between two engines every token after the mode is looked at for quit: the game ends
    // before the engine has moved.
    ProgramResult r = run("cc\nquit\n");
    EXPECT_EQ(r.out, gameStart(r.out, "CPU Vs CPU") + Grid().picture());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(ConsoleCommands, EndOfInputDuringAnEngineGameLetsItPlayOn) {
    // Between two engines to the end of the game; against a person to the next prompt.
    ProgramResult cc = runProgram(KORVALEN_QUICK_BINARY, "cc\nnot a command\n", {}, 5min);
    ASSERT_FALSE(cc.timedOut);
    EXPECT_EQ(cc.exitCode, 0);
    std::vector<std::string> out = test::outputLines(cc.out);
    ASSERT_GT(out.size(), 13u);
    const std::string result = out[out.size() - 13];
    EXPECT_TRUE(result.ends_with(" wins.") || result.starts_with("Draw by ")) << result;

    ProgramResult hc = run("hc\ne2e4");
    Grid grid;
    std::string start = gameStart(hc.out, "Human Vs CPU") + grid.picture() + answered("");
    start += grid.move("e2e4").picture();
    EXPECT_TRUE(hc.out.starts_with(start)) << hc.out;
    EXPECT_TRUE(hc.out.ends_with("    a b c d e f g h \n\n" + movePrompt + "\n")) << hc.out;
    EXPECT_EQ(hc.out.find(movePrompt, start.size()), hc.out.size() - movePrompt.size() - 1);
    EXPECT_EQ(hc.exitCode, 0);
}

// The real program, whose engine thinks for seconds once it is out of its book (h2h4 is not
// in it): what is typed meanwhile reaches it while it thinks.
class ThinkingEngine : public testing::Test {
protected:
    ThinkingEngine() : program_(KORVALEN_BINARY) {}

    // Plays h2h4 in hc and returns once the board after it is written: the engine thinks.
    bool engineThinks() {
        program_.send("hc\nh2h4\n");
        int boards = 0;
        while (std::optional<std::string> line = program_.readLine(30s)) {
            if (*line == "    a b c d e f g h " && ++boards == 2) return true;
        }
        return false;
    }

    test::ProgramSession program_;
};

TEST_F(ThinkingEngine, QuitEndsTheProgramWhileTheEngineThinks) {
    ASSERT_TRUE(engineThinks());
    program_.send("quit\n");
    EXPECT_EQ(program_.wait(30s), 0);
    // No board and no prompt after the engine's move: the program ended in the middle of it.
    const std::vector<std::string>& out = program_.lines();
    EXPECT_EQ(std::count(out.begin(), out.end(), "    a b c d e f g h "), 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), movePrompt), 1);
}

TEST_F(ThinkingEngine, OtherTokensWaitForTheNextPrompt) {
    ASSERT_TRUE(engineThinks());
    program_.send("fen\n");
    std::optional<std::string> fen = program_.waitForLine("r", 60s);
    ASSERT_TRUE(fen.has_value());
    // The engine has answered h2h4 before the fen was read: white is on move again.
    EXPECT_NE(fen->find("/7P/"), std::string::npos) << *fen;
    EXPECT_NE(fen->find(" w KQkq "), std::string::npos) << *fen;
    program_.send("quit\n");
    EXPECT_EQ(program_.wait(30s), 0);
}

TEST(ConsoleBook, FoundFromAnotherWorkingDirectory) {
    // e2e4 is answered from the book with c7c5, at once; without the book the engine searches.
    test::TempFolder elsewhere;
    ASSERT_FALSE(elsewhere.path().empty());
    ProgramResult r = run("hc\ne2e4\nquit\n", elsewhere.path());
    EXPECT_EQ(r.err, "[info] move c7c5 thought in 0 seconds\n");
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
}  // namespace korvalen
