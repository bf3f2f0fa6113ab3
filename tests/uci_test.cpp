// The UCI front end of the real program, driven through its standard input.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "logic/board.h"
#include "logic/move.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace korvalen {
namespace {

using namespace std::chrono_literals;
using test::ProgramSession;

// The limit holds for each single wait, not for a whole test, so a search that keeps writing lines
// may run longer than this in total.
constexpr auto ANSWER = 20s;  // generous: sanitizer builds on a busy machine are slow

// Compared as a whole line by std::find, so the trailing space is part of it; without that space
// the entry test would not find the prompt.
const char* const PROMPT_LINE = "Game mode? (hc, cc, ch, hh, quit) > ";
const char* const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";  // Ra8#
const char* const STALEMATED = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";      // black has no move
const char* const CHECKMATED = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";   // black is mated
// The position of "position startpos" spelled out, because isLegalMove needs a FEN to check an
// answer against.
const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// White is to move here, so white's clock is the one that matters in the "go wtime ... btime ..."
// tests.
const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";
// Queens everywhere: the first iteration alone takes the engine many seconds.
const char* const QUEENS = "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w - - 0 1";

// A newline at the end adds no empty line, and a last line without one still counts: "a\nb\n" and
// "a\nb" both give two lines. Empty lines in between are kept.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// A session that has entered UCI mode and read the answer to uci.
class UciSession {
public:
    // Reads everything up to uciok, so a test that calls readLine next sees only answers to its
    // own commands. The outcome is stored rather than asserted, since a fatal GoogleTest assertion
    // cannot be used in a constructor; each test asserts entered() first.
    UciSession() : program_(KORVALEN_BINARY) {
        program_.send("uci\n");
        entered_ = program_.waitForLine("uciok", ANSWER).has_value();
    }
    bool entered() const { return entered_; }
    void send(const std::string& line) { program_.send(line + "\n"); }
    // Passes over lines that do not start with the prefix and gives the whole matching line, or
    // nothing once the time is up. Skipped lines count as read, so a later readLine will not
    // return them.
    std::optional<std::string> waitFor(const std::string& prefix) {
        return program_.waitForLine(prefix, ANSWER);
    }
    // The perft count at depth 1: the number of legal moves, which tells the position apart.
    long legalMoves() {
        send("go perft 1");
        std::optional<std::string> line = waitFor("Nodes searched: ");
        // "Nodes searched: " is 16 characters long, so the number starts at index 16. A missing
        // answer gives -1, which no move count can equal, so the caller's comparison fails.
        return line ? std::stol(line->substr(16)) : -1;
    }
    // Every line written since the last call, up to and including the bestmove line.
    std::vector<std::string> untilBestMove() {
        std::vector<std::string> lines;
        // The time limit starts anew with each line. If it runs out or the output ends, the lines
        // so far are returned without a bestmove, possibly none at all, which is why callers check
        // the size before they index from the end.
        while (std::optional<std::string> line = program_.readLine(ANSWER)) {
            lines.push_back(*line);
            if (line->rfind("bestmove", 0) == 0) break;
        }
        return lines;
    }
    // Whether a bestmove line has been written so far.
    bool answered() {
        // Looks through the whole session, including lines that were already read by waitFor.
        // After a first finished search it therefore stays true, so it can tell something only
        // about the first search of a session.
        const std::vector<std::string>& lines = program_.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("bestmove", 0) == 0; });
    }
    // For what the wrappers above do not offer: the very next line whatever it says, the error
    // output, closing the input and the exit status.
    ProgramSession& program() { return program_; }

private:
    ProgramSession program_;
    bool entered_ = false;
};

bool isNumber(const std::string& text, bool mayBeNegative = false) {
    // With a permitted minus sign the digits start at index 1. An empty text and a lone "-" both
    // leave no digits and are refused by the next line.
    std::size_t start = mayBeNegative && !text.empty() && text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Checks the shape only, not legality: "e2e5" passes, "e7e8x" fails on its fifth letter, and the
// null move "0000" fails on its first. The length is tested first so that the indexing below stays
// within the text.
bool isMoveText(const std::string& text) {
    if (text.size() != 4 && text.size() != 5) return false;
    bool squares = text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8' &&
                   text[2] >= 'a' && text[2] <= 'h' && text[3] >= '1' && text[3] <= '8';
    return squares && (text.size() == 4 || std::string("qrbn").find(text[4]) != std::string::npos);
}

// The depth and the first pv move of a line "info depth D seldepth S score (cp X | mate M)
// [lowerbound | upperbound] nodes N nps R [hashfull H] time T pv M1 M2 ...", or nothing when the
// line has another shape.
std::optional<std::pair<int, std::string>> parseInfoLine(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    // Each label with the number after it, the score's kind between.
    const std::vector<std::string> labels{"depth", "seldepth", "score", "nodes",
                                          "nps",   "hashfull", "time"};
    // Index of the next unread word, starting just past "info". For "info depth 3 seldepth 5 score
    // cp 20 nodes 100 nps 1000 hashfull 1 time 2 pv e2e4" it goes through 1, 3, 5, 8, 10, 12, 14
    // and ends at 16, the word "pv".
    std::size_t at = 1;
    if (words.empty() || words[0] != "info") return std::nullopt;
    for (const std::string& label : labels) {
        // This label alone may be absent. The index stays where it is, so the same word is then
        // tried against "time".
        if (at < words.size() && label == "hashfull" && words[at] != label) continue;
        if (at + 1 >= words.size() || words[at] != label) return std::nullopt;
        if (label == "score") {
            if (at + 2 >= words.size()) return std::nullopt;
            // Both kinds of score may be negative, but "mate 0" is refused: a mate distance has to
            // name at least one move.
            bool scoreOk =
                (words[at + 1] == "cp" && isNumber(words[at + 2], true)) ||
                (words[at + 1] == "mate" && isNumber(words[at + 2], true) && words[at + 2] != "0");
            if (!scoreOk) return std::nullopt;
            // The score takes three words, its label, its kind and its number, and may be followed
            // by a bound word, which is stepped over but not reported.
            at += 3;
            if (at < words.size() && (words[at] == "lowerbound" || words[at] == "upperbound")) ++at;
            continue;
        }
        if (!isNumber(words[at + 1])) return std::nullopt;
        at += 2;
    }
    // At least one move has to follow "pv", which also makes words[at + 1] valid in the result
    // below.
    if (at + 1 >= words.size() || words[at] != "pv") return std::nullopt;
    for (std::size_t i = at + 1; i < words.size(); ++i)
        if (!isMoveText(words[i])) return std::nullopt;
    // The depth is always at index 2, because the loop has already insisted that "depth" and a
    // number come right after "info".
    return std::make_pair(std::stoi(words[2]), words[at + 1]);
}

// Asks the program's own board rather than the engine, so an answer is judged by the move rules
// alone. A FEN the board refuses counts as no legal move. The unique_ptrs take ownership of the
// raw pointers that the two calls return.
bool isLegalMove(const std::string& fen, const std::string& moveText) {
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    if (!board) return false;
    std::unique_ptr<logic::Move> move(board->findMoveByText(moveText));
    return move != nullptr;
}

TEST(Uci, EntryAnswersAsToUciAndEndsWithStatusZero) {
    test::ProgramResult result = test::runProgram(KORVALEN_BINARY, "uci\nquit\n");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> lines = linesOf(result.out);
    // The program writes its mode prompt before it reads "uci", so the UCI answer is whatever
    // comes after that line.
    auto prompt = std::find(lines.begin(), lines.end(), PROMPT_LINE);
    ASSERT_NE(prompt, lines.end()) << result.out;
    std::vector<std::string> answer(prompt + 1, lines.end());
    // Two id lines, six options and uciok. Checking the exact count keeps the indexing below valid
    // and also makes any extra line fail.
    ASSERT_EQ(answer.size(), 9u) << result.out;
    EXPECT_EQ(answer[0], "id name KorVALEN 0.2b");
    EXPECT_EQ(answer[1], "id author the KorVALEN developers");
    EXPECT_EQ(answer[2], "option name OwnBook type check default true");
    EXPECT_EQ(answer[3], "option name Hash type spin default 16 min 1 max 33554432");
    EXPECT_EQ(answer[4], "option name BookFile type string default data/book");
    EXPECT_EQ(answer[5], "option name Search type combo default full var full var classic");
    EXPECT_EQ(answer[6], "option name UCI_LimitStrength type check default false");
    EXPECT_EQ(answer[7], "option name UCI_Elo type spin default 2100 min 1000 max 2100");
    EXPECT_EQ(answer[8], "uciok");
}

TEST(Uci, EndOfInputEndsTheSessionWithStatusZero) {
    // The last command has no newline, so this also covers a final line that is ended only by the
    // end of the input.
    test::ProgramResult result = test::runProgram(KORVALEN_BINARY, "uci\nisready");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(linesOf(result.out).back(), "readyok");
}

TEST(Uci, AnswersIsReadyAndIgnoresWhatItDoesNotKnow) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("debug on");
    uci.send("register later");
    uci.send("frobnicate the engine");
    uci.send("setoption name NoSuchOption value 3");
    uci.send("setoption name Hash value 16");
    uci.send("setoption name OwnBook value false");
    uci.send("ucinewgame");
    uci.send("isready");
    // readLine takes the very next line, so this one check also proves that none of the seven
    // commands before isready wrote anything.
    EXPECT_EQ(uci.program().readLine(ANSWER), "readyok");
    // Unknown words before a command are skipped.
    uci.send("xyzzy isready");
    EXPECT_EQ(uci.program().readLine(ANSWER), "readyok");
    uci.send("uci");
    EXPECT_EQ(uci.program().readLine(ANSWER), "id name KorVALEN 0.2b");
    EXPECT_TRUE(uci.waitFor("uciok"));
    EXPECT_EQ(uci.program().errors(), "");
}

TEST(Uci, OwnBookAnswersFromTheBookOrLeavesItToTheSearch) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    // The start position is in the book: the answer comes without a search.
    uci.send("position startpos");
    uci.send("go depth 3");
    std::vector<std::string> fromBook = uci.untilBestMove();
    // A book move skips the search, so bestmove is the only line; a search to depth 3 would write
    // info lines before it.
    ASSERT_EQ(fromBook.size(), 1u) << fromBook.front();
    // "bestmove " is nine characters long, so the move starts at index 9.
    EXPECT_TRUE(isLegalMove(START_FEN, fromBook.back().substr(9))) << fromBook.back();

    uci.send("setoption name OwnBook value false");
    uci.send("setoption name Hash value 16");
    uci.send("ucinewgame");
    uci.send("position startpos");
    uci.send("go depth 3");
    std::vector<std::string> searched = uci.untilBestMove();
    ASSERT_GE(searched.size(), 2u);
    // The line just before bestmove belongs to the last iteration. The space after the 3 keeps
    // depths such as 30 from matching.
    EXPECT_EQ(searched[searched.size() - 2].rfind("info depth 3 ", 0), 0u);
    EXPECT_TRUE(isLegalMove(START_FEN, searched.back().substr(9))) << searched.back();
}

TEST(Uci, BookFileNamesTheBookAndItsDefaultLooksEverywhere) {
    // Declared before the session, so it is destroyed after it and the damaged file stays in place
    // while the program runs.
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string damaged = folder / "damaged";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program is told to open it.
    std::ofstream(damaged) << "not a book";
    struct Case {
        std::string file;
        bool fromBook;
    };
    const Case cases[] = {
        {"/no/such/book", false},
        {damaged, false},  // not fatal: the engine searches
        {KORVALEN_SOURCE_DIR "/data/book", true},
        {"data/book", true},  // the default: found wherever the program looks
    };
    // One session serves all four cases, with the two failing names first, so the test also shows
    // that a book that could not be used does not keep a later one from being found. OwnBook keeps
    // its default, true.
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    for (const Case& c : cases) {
        uci.send("setoption name BookFile value " + c.file);
        uci.send("ucinewgame");
        uci.send("position startpos");
        uci.send("go depth 3");
        std::vector<std::string> answer = uci.untilBestMove();
        ASSERT_FALSE(answer.empty()) << c.file;
        // A book move comes alone; a search writes its iterations first.
        EXPECT_EQ(answer.size() == 1, c.fromBook) << c.file << ": " << answer.front();
        EXPECT_TRUE(isLegalMove(START_FEN, answer.back().substr(9))) << answer.back();
    }
}

TEST(Uci, PositionFromStartposOrFenWithMoves) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    // No position has been sent yet, so this shows that a session begins at the start position,
    // with 16 pawn and 4 knight moves.
    EXPECT_EQ(uci.legalMoves(), 20);
    uci.send("position startpos moves e2e4 e7e5 g1f3");
    // Black to move: 14 pawn moves, as the e-pawn is blocked, 5 by knights, 5 by the bishop, 4 by
    // the queen and 1 by the king.
    EXPECT_EQ(uci.legalMoves(), 29);
    // Long castling is the king's move to the c-file.
    uci.send(
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 "
        "moves e1c1");
    EXPECT_EQ(uci.legalMoves(), 43);
    // The promotion letter chooses the piece.
    uci.send("position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8n");
    // The knight on a8 covers none of the squares around the black king on h7, so it may go to g8,
    // h8, g7, g6 and h6.
    EXPECT_EQ(uci.legalMoves(), 5);
    uci.send("position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8q");
    // The queen on a8 covers g8 and h8 along the rank, which leaves g7, g6 and h6. The difference
    // from 5 shows that the letter was obeyed.
    EXPECT_EQ(uci.legalMoves(), 3);
}

TEST(Uci, RefusedPositionsKeepThePreviousOne) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("position startpos moves e2e4 e7e5 g1f3");
    // 29 marks the position to be kept. The start position has 20 moves, so falling back to it
    // after a refusal would show.
    ASSERT_EQ(uci.legalMoves(), 29);

    struct Refusal {
        const char* command;
        const char* mentions;
    };
    const Refusal refusals[] = {
        {"position startpos moves e2e4 e7e5 e1e2 e8e7 e2e5", "e2e5"},  // fifth move illegal
        {"position startpos moves e2e4 e2e4", "e2e4"},
        {"position startpos moves e7e8x", "e7e8x"},
        {"position fen rnbqkbnr/pppppppp/8/8 w KQkq - 0 1", "rnbqkbnr/pppppppp/8/8"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "x KQkq"},
        {"position fen", "FEN"},
        {"position", "startpos"},
    };
    for (const Refusal& refusal : refusals) {
        uci.send(refusal.command);
        // The refusal has to be the very next line. Its text must quote the offending part, so
        // that a user can tell which word was wrong.
        std::optional<std::string> line = uci.program().readLine(ANSWER);
        ASSERT_TRUE(line) << refusal.command;
        EXPECT_EQ(line->rfind("info string ", 0), 0u) << *line;
        EXPECT_NE(line->find(refusal.mentions), std::string::npos) << *line;
        EXPECT_EQ(uci.legalMoves(), 29) << refusal.command;
    }
}

TEST(Uci, GoDepthGivesInfoLinesAndALegalMove) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("setoption name OwnBook value false");
    uci.send(std::string("position fen ") + MIDDLEGAME);
    uci.send("go depth 3");
    std::vector<std::string> lines = uci.untilBestMove();
    ASSERT_FALSE(lines.empty());
    // Zero is no depth of an iteration, so if no info line is written the comparison with 3 below
    // fails.
    int lastDepth = 0;
    std::string lastPvMove;
    // Runs over all lines but the last, which is the bestmove. Each of them has to parse, so even
    // an "info string" line would fail the test.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::optional<std::pair<int, std::string>> info = parseInfoLine(lines[i]);
        ASSERT_TRUE(info) << lines[i];
        std::tie(lastDepth, lastPvMove) = *info;
        // The full search measures its table.
        EXPECT_NE(lines[i].find(" hashfull "), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lastDepth, 3);
    std::string best = lines.back().substr(9);
    EXPECT_TRUE(isLegalMove(MIDDLEGAME, best)) << lines.back();
    EXPECT_EQ(best, lastPvMove) << "the pv starts with the move played";
}

TEST(Uci, TheSearchOptionChoosesBetweenTheFullAndTheClassicSearch) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("setoption name OwnBook value false");
    // Sent once for three searches: a finished search leaves the position in place.
    uci.send(std::string("position fen ") + MIDDLEGAME);
    // The full search begins at depth 1, the classic one at depth 2.
    for (const auto& [choice, firstDepth] :
         std::vector<std::pair<std::string, int>>{{"", 1}, {"classic", 2}, {"full", 1}}) {
        // The empty choice sends nothing and so tests the default. Going to classic and back to
        // full shows that the option can be switched both ways within a session.
        if (!choice.empty()) uci.send("setoption name Search value " + choice);
        uci.send("go depth 3");
        std::vector<std::string> lines = uci.untilBestMove();
        ASSERT_GE(lines.size(), 2u);
        std::optional<std::pair<int, std::string>> first = parseInfoLine(lines[0]);
        ASSERT_TRUE(first) << lines[0];
        EXPECT_EQ(first->first, firstDepth) << choice;
    }
}

TEST(Uci, GoWithClocksAnswersWithALegalMove) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + MIDDLEGAME);
    // Some front ends write fractions of a millisecond.
    uci.send("go wtime 10000.25 btime 10000 winc 100 binc 100");
    std::optional<std::string> best = uci.waitFor("bestmove ");
    ASSERT_TRUE(best);
    EXPECT_TRUE(isLegalMove(MIDDLEGAME, best->substr(9))) << *best;
}

TEST(Uci, GoMovetimeAnswersInTime) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + MIDDLEGAME);
    // Taken before the command is sent, so the measured time includes the way to the program and
    // back. The wait allows 20 seconds, so a slow answer fails on the 5 second bound and not as a
    // missing one.
    auto start = std::chrono::steady_clock::now();
    uci.send("go movetime 200");
    std::optional<std::string> best = uci.waitFor("bestmove ");
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(best);
    EXPECT_TRUE(isLegalMove(MIDDLEGAME, best->substr(9))) << *best;
    // Only a generous bound: the point is that the engine stops by itself.
    EXPECT_LT(took, 5s);
}

// The lines a fresh session writes for a search to a fixed depth after the options are set,
// without the figures of the clock (nps, time), which differ from run to run.
std::vector<std::string> searchedWith(const std::vector<std::string>& options) {
    UciSession uci;
    // Not an ASSERT, because that returns without a value and does not compile in a function with
    // a result.
    EXPECT_TRUE(uci.entered());
    uci.send("setoption name OwnBook value false");
    for (const std::string& option : options)
        uci.send("setoption name " + option);
    uci.send(std::string("position fen ") + MIDDLEGAME);
    // A fixed depth keeps the clock from deciding where the search ends, so two runs can be
    // compared line by line.
    uci.send("go depth 5");
    std::vector<std::string> lines = uci.untilBestMove();
    for (std::string& line : lines) {
        const std::size_t nps = line.find(" nps ");
        const std::size_t pv = line.find(" pv ");
        // Cuts everything between the node count and the pv: "nodes 900 nps 1000 hashfull 3 time 2
        // pv e2e4" becomes "nodes 900 pv e2e4". Depth, score, node count and moves are still
        // compared. The bestmove line has neither label and stays whole.
        if (nps != std::string::npos && pv != std::string::npos) line.erase(nps, pv - nps);
    }
    return lines;
}

TEST(Uci, UnlimitedStrengthIsTheFullEngine) {
    const std::vector<std::string> full = searchedWith({});
    ASSERT_FALSE(full.empty());
    // The rating alone has no effect while UCI_LimitStrength is off.
    EXPECT_EQ(searchedWith({"UCI_Elo value 1000"}), full);
    EXPECT_EQ(searchedWith({"UCI_LimitStrength value true", "UCI_Elo value 1200",
                            "UCI_LimitStrength value false"}),
              full);
    // Without this check the equalities above would also hold for an engine that ignores both
    // options.
    EXPECT_NE(searchedWith({"UCI_LimitStrength value true", "UCI_Elo value 1200"}), full);
}

// Compares whole outputs at the same rating from separate sessions, so it relies on the limited
// engine being repeatable: equal options have to give equal lines.
TEST(Uci, EloOutsideItsRangeIsHeldAtTheNearerEnd) {
    const std::string limit = "UCI_LimitStrength value true";
    EXPECT_EQ(searchedWith({limit, "UCI_Elo value 3"}),
              searchedWith({limit, "UCI_Elo value 1000"}));
    EXPECT_EQ(searchedWith({limit, "UCI_Elo value 99999"}),
              searchedWith({limit, "UCI_Elo value 2100"}));
}

TEST(Uci, LimitedEngineAnswersLegalMovesInTimeUnderEveryLimit) {
    const char* const goes[] = {
        "go depth 12",
        "go nodes 300",
        "go nodes 5000000",
        "go movetime 200",
        "go wtime 2000 btime 2000 winc 20 binc 20",
        "go wtime 200 btime 200",
    };
    // Both ends of the rating range and one value between them, each with all six limits in one
    // session, so every search after the first also starts from what the earlier ones left behind.
    for (const char* elo : {"1000", "1700", "2100"}) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        uci.send("setoption name OwnBook value false");
        uci.send("setoption name UCI_LimitStrength value true");
        uci.send(std::string("setoption name UCI_Elo value ") + elo);
        for (const char* go : goes) {
            uci.send(std::string("position fen ") + MIDDLEGAME);
            const auto start = std::chrono::steady_clock::now();
            uci.send(go);
            std::optional<std::string> best = uci.waitFor("bestmove ");
            const auto took = std::chrono::steady_clock::now() - start;
            ASSERT_TRUE(best) << elo << ": " << go;
            EXPECT_TRUE(isLegalMove(MIDDLEGAME, best->substr(9))) << elo << ": " << *best;
            // Only a generous bound: the point is that the clock's limits still hold.
            EXPECT_LT(took, 5s) << elo << ": " << go;
        }
    }
}

TEST(Uci, GoInfiniteAnswersOnlyAfterStop) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + MIDDLEGAME);
    uci.send("go infinite");
    ASSERT_TRUE(uci.waitFor("info depth"));
    // Commands are answered while it thinks.
    uci.send("isready");
    ASSERT_TRUE(uci.waitFor("readyok"));
    // A bestmove sent before readyok would already be among the lines read, so this check needs no
    // extra waiting.
    EXPECT_FALSE(uci.answered());
    uci.send("stop");
    std::optional<std::string> best = uci.waitFor("bestmove ");
    ASSERT_TRUE(best);
    EXPECT_TRUE(isLegalMove(MIDDLEGAME, best->substr(9))) << *best;
    // And it is ready for the next search.
    uci.send("isready");
    EXPECT_TRUE(uci.waitFor("readyok"));
}

TEST(Uci, InfiniteWaitsForStopEvenWhenTheSearchIsOver) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    // With no legal move there is nothing to search, so the engine has its answer at once and must
    // hold it back until stop.
    uci.send(std::string("position fen ") + STALEMATED);
    uci.send("go infinite");
    uci.send("isready");
    ASSERT_TRUE(uci.waitFor("readyok"));
    EXPECT_FALSE(uci.answered());
    uci.send("stop");
    EXPECT_EQ(uci.waitFor("bestmove"), "bestmove 0000");
}

TEST(Uci, FindsMateInOne) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + MATE_IN_ONE);
    uci.send("go depth 3");
    std::vector<std::string> lines = uci.untilBestMove();
    ASSERT_GE(lines.size(), 2u);
    // The spaces around the text keep "mate 1" from matching a longer distance such as "mate 12".
    EXPECT_NE(lines[lines.size() - 2].find(" score mate 1 "), std::string::npos)
        << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), "bestmove a1a8");
}

TEST(Uci, NoLegalMoveGivesTheNullMove) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    for (const char* fen : {STALEMATED, CHECKMATED}) {
        uci.send(std::string("position fen ") + fen);
        uci.send("go depth 3");
        EXPECT_EQ(uci.waitFor("bestmove"), "bestmove 0000") << fen;
    }
}

TEST(Uci, GoPerftCountsTheTree) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("position startpos");
    uci.send("go perft 3");
    // The known count of move sequences three half-moves deep from the start position; the first
    // two depths give 20 and 400.
    EXPECT_EQ(uci.waitFor("Nodes searched"), "Nodes searched: 8902");
    // Perft is no search: no bestmove follows, and the next command is answered.
    uci.send("isready");
    EXPECT_EQ(uci.program().readLine(ANSWER), "readyok");
}

TEST(Uci, QuitDuringASearchEndsTheProgram) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + MIDDLEGAME);
    uci.send("go infinite");
    // Waits for a finished iteration, so that quit arrives in the middle of a running search and
    // not before it.
    ASSERT_TRUE(uci.waitFor("info depth"));
    uci.send("quit");
    EXPECT_EQ(uci.program().wait(ANSWER), 0);
    EXPECT_EQ(uci.program().errors(), "");
}

TEST(Uci, EndOfInputDuringASearchEndsTheProgram) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + MIDDLEGAME);
    uci.send("go infinite");
    ASSERT_TRUE(uci.waitFor("info depth"));
    // Closes the program's input without any command, as when a front end dies; the search must
    // not keep the program alive.
    uci.program().closeInput();
    EXPECT_EQ(uci.program().wait(ANSWER), 0);
}

// Since the first iteration takes many seconds here, an engine that looked for an ending only
// between iterations would answer late. All three endings have to interrupt the iteration itself.
TEST(Uci, StopQuitAndEndOfInputEndEvenTheFirstIteration) {
    for (const std::string ending : {"stop", "quit", "end of input"}) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        uci.send(std::string("position fen ") + QUEENS);
        uci.send("go infinite");
        // Answered while it thinks: the search is under way.
        uci.send("isready");
        ASSERT_TRUE(uci.waitFor("readyok"));
        if (ending == "end of input")
            uci.program().closeInput();
        else
            uci.send(ending);
        if (ending == "stop") {
            std::optional<std::string> best = uci.waitFor("bestmove ");
            ASSERT_TRUE(best);
            EXPECT_TRUE(isLegalMove(QUEENS, best->substr(9))) << *best;
            // After stop the program is still waiting for commands, so it needs a quit before its
            // exit status can be read. The other two endings have already ended it.
            uci.send("quit");
        }
        EXPECT_EQ(uci.program().wait(ANSWER), 0) << ending;
        // Reads what is still left of the output, so that the count below covers everything the
        // program wrote.
        while (uci.program().readLine(100ms)) {
        }
        // No iteration had ended: the move is the best root move so far.
        const std::vector<std::string>& lines = uci.program().lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.starts_with("info "); }),
                  0)
            << ending;
    }
}

TEST(Uci, ASingleLegalMoveIsPlayedAtOnceUnderAClock) {
    // The white king on h1 is in check from the unprotected queen on g2, which also covers g1 and
    // h2, so taking it is the only move.
    const char* forced = "7k/8/8/8/8/8/6q1/7K w - - 0 1";
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + forced);
    uci.send("go wtime 60000 btime 60000");
    // No iteration: the move comes without thinking output.
    EXPECT_EQ(uci.untilBestMove(), std::vector<std::string>{"bestmove h1g2"});
}

}  // namespace
}  // namespace korvalen
