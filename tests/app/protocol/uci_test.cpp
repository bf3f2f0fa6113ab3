// The UCI front end of the real program, driven through its standard input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/full/nnue/built_in_network.h"
#include "engine/full/search/search_parameters.h"
#include "engine/strength.h"
#include "logic/board.h"
#include "logic/move.h"
#include "support/console_text.h"
#include "support/network_files.h"
#include "support/polyglot_writer.h"
#include "support/program.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace korvalen {
namespace {

using namespace std::chrono_literals;
using test::ANSWER;
using test::ProgramSession;
using test::wordsOf;

const char* const PROMPT_LINE = "Game mode? (hc, cc, ch, hh, quit) > ";
const char* const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";  // Ra8#
const char* const STALEMATED = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";      // black has no move
const char* const CHECKMATED = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";   // black is mated
const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";
// Sixteen queens: the classic search's first iteration alone would take minutes (the full
// search's quiescence is bounded and ends its first in milliseconds).
const char* const QUEENS = "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w - - 0 1";
const std::string ELO_MIN = std::to_string(korvalen::engine::MIN_ELO);
const std::string ELO_MAX = std::to_string(korvalen::engine::MAX_ELO);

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
    explicit UciSession(const char* binary = KORVALEN_BINARY) : program_(binary) {
        program_.send("uci\n");
        entered_ = program_.waitForLine("uciok", ANSWER).has_value();
    }
    bool entered() const { return entered_; }
    void send(const std::string& line) { program_.send(line + "\n"); }
    std::optional<std::string> waitFor(const std::string& prefix) {
        return program_.waitForLine(prefix, ANSWER);
    }
    // The perft count at depth 1: the number of legal moves, which tells the position apart.
    long legalMoves() {
        send("go perft 1");
        std::optional<std::string> line = waitFor("Nodes searched: ");
        return line ? std::stol(line->substr(16)) : -1;
    }
    // Every line written since the last call, up to and including the bestmove line.
    std::vector<std::string> untilBestMove() {
        std::vector<std::string> lines;
        while (std::optional<std::string> line = program_.readLine(ANSWER)) {
            lines.push_back(*line);
            if (line->rfind("bestmove", 0) == 0) break;
        }
        return lines;
    }
    // Whether a bestmove line has been written so far.
    bool answered() {
        const std::vector<std::string>& lines = program_.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("bestmove", 0) == 0; });
    }
    // Whether, once every line sent has been read, no bestmove has come.
    bool stillWithoutAnswer() {
        send("isready");
        return waitFor("readyok") && !answered();
    }
    ProgramSession& program() { return program_; }

private:
    ProgramSession program_;
    bool entered_ = false;
};

bool isNumber(const std::string& text, bool mayBeNegative = false) {
    std::size_t start = mayBeNegative && !text.empty() && text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

bool isMoveText(const std::string& text) {
    if (text.size() != 4 && text.size() != 5) return false;
    bool squares = text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8' &&
                   text[2] >= 'a' && text[2] <= 'h' && text[3] >= '1' && text[3] <= '8';
    return squares && (text.size() == 4 || std::string("qrbn").find(text[4]) != std::string::npos);
}

// The depth and the first pv move of a line "info depth D seldepth S score (cp X | mate M)
// [lowerbound | upperbound] nodes N nps R [hashfull H] [tbhits B] time T pv M1 M2 ...", or
// nothing when the line has another shape.
std::optional<std::pair<int, std::string>> parseInfoLine(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    // Each label with the number after it, the score's kind between.
    const std::vector<std::string> labels{"depth", "seldepth", "score",  "nodes",
                                          "nps",   "hashfull", "tbhits", "time"};
    std::size_t at = 1;
    if (words.empty() || words[0] != "info") return std::nullopt;
    for (const std::string& label : labels) {
        const bool optional = label == "hashfull" || label == "tbhits";
        if (at < words.size() && optional && words[at] != label) continue;
        if (at + 1 >= words.size() || words[at] != label) return std::nullopt;
        if (label == "score") {
            if (at + 2 >= words.size()) return std::nullopt;
            bool scoreOk =
                (words[at + 1] == "cp" && isNumber(words[at + 2], true)) ||
                (words[at + 1] == "mate" && isNumber(words[at + 2], true) && words[at + 2] != "0");
            if (!scoreOk) return std::nullopt;
            at += 3;
            if (at < words.size() && (words[at] == "lowerbound" || words[at] == "upperbound")) ++at;
            continue;
        }
        if (!isNumber(words[at + 1])) return std::nullopt;
        at += 2;
    }
    if (at + 1 >= words.size() || words[at] != "pv") return std::nullopt;
    for (std::size_t i = at + 1; i < words.size(); ++i)
        if (!isMoveText(words[i])) return std::nullopt;
    return std::make_pair(std::stoi(words[2]), words[at + 1]);
}

// Whether the moves are legal one after the other from the position.
bool isLegalLine(const std::string& fen, const std::vector<std::string>& moves) {
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    if (!board) return false;
    for (const std::string& text : moves) {
        std::unique_ptr<logic::Move> move(board->findMoveByText(text));
        if (!move) return false;
        move->execute(*board);
        board->pushMove(move.release());
    }
    return true;
}

bool isLegalMove(const std::string& fen, const std::string& moveText) {
    return isLegalLine(fen, {moveText});
}

// The move of "bestmove X" or "bestmove X ponder Y"; "" for another line.
std::string bestMoveOf(const std::optional<std::string>& line) {
    std::vector<std::string> words = wordsOf(line.value_or(""));
    bool shaped = (words.size() == 2 || (words.size() == 4 && words[2] == "ponder")) &&
                  words[0] == "bestmove";
    return shaped ? words[1] : "";
}

TEST(Uci, EntryAnswersAsToUciAndEndsWithStatusZero) {
    test::ProgramResult result = test::runProgram(KORVALEN_BINARY, "uci\nquit\n");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> lines = linesOf(result.out);
    auto prompt = std::find(lines.begin(), lines.end(), PROMPT_LINE);
    ASSERT_NE(prompt, lines.end()) << result.out;
    std::vector<std::string> answer(prompt + 1, lines.end());
    ASSERT_EQ(answer.size(), 24u) << result.out;
    EXPECT_EQ(answer[0], "id name KorVALEN 0.2b");
    EXPECT_EQ(answer[1], "id author the KorVALEN developers");
    EXPECT_EQ(answer[2], "option name OwnBook type check default true");
    EXPECT_EQ(answer[3], "option name Hash type spin default 16 min 1 max 33554432");
    EXPECT_EQ(answer[4], "option name Threads type spin default 1 min 1 max 256");
    EXPECT_EQ(answer[5], "option name MultiPV type spin default 1 min 1 max 256");
    EXPECT_EQ(answer[6], "option name BookFile type string default data/book");
    EXPECT_EQ(answer[7], "option name BookRandom type check default false");
    EXPECT_EQ(answer[8], "option name Search type combo default full var full var classic");
    EXPECT_EQ(answer[9], "option name Ponder type check default false");
    EXPECT_EQ(answer[10], "option name Clear Hash type button");
    EXPECT_EQ(answer[11], "option name UCI_LimitStrength type check default false");
    // The range is the calibrated scale's, the full engine at its top.
    EXPECT_EQ(answer[12], "option name UCI_Elo type spin default " + ELO_MAX + " min " + ELO_MIN +
                              " max " + ELO_MAX);
    EXPECT_EQ(answer[13], "option name UCI_Chess960 type check default false");
    EXPECT_EQ(answer[14], "option name Move Overhead type spin default 10 min 0 max 5000");
    EXPECT_EQ(answer[15], "option name UCI_ShowWDL type check default false");
    EXPECT_EQ(answer[16],
              "option name Evaluation type combo default network var network var "
              "hand-written");
    EXPECT_EQ(answer[17], "option name EvalFile type string default built-in");
    EXPECT_EQ(answer[18], "option name SyzygyPath type string default <empty>");
    EXPECT_EQ(answer[19], "option name SyzygyProbeDepth type spin default 1 min 1 max 100");
    EXPECT_EQ(answer[20], "option name Syzygy50MoveRule type check default true");
    EXPECT_EQ(answer[21], "option name SyzygyProbeLimit type spin default 7 min 0 max 7");
    // Which network plays: the start of the SHA-256 of its file.
    EXPECT_EQ(answer[22],
              "info string network " + engine::full::builtInNetwork()->name + " (built-in)");
    EXPECT_EQ(answer[23], "uciok");
}

#ifdef KORVALEN_TUNING
// A tuning build offers every search parameter as a spin option of its value and range, and a
// value set changes what the search does.
TEST(Uci, TheTuningBuildOffersEveryParameterAsASpinOption) {
    const test::ProgramResult result = test::runProgram(KORVALEN_BINARY, "uci\nquit\n");
    const std::vector<std::string> lines = linesOf(result.out);
    for (const engine::full::SearchParameter& parameter : engine::full::tunableSearchParameters()) {
        const std::string line = "option name " + std::string(parameter.name) +
                                 " type spin default " + std::to_string(parameter.defaultValue) +
                                 " min " + std::to_string(parameter.min) + " max " +
                                 std::to_string(parameter.max);
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    const auto nodesToDepth6 = [](const std::string& setting) {
        UciSession uci;
        uci.send("setoption name OwnBook value false");
        if (!setting.empty()) uci.send("setoption name " + setting);
        uci.send("position fen " + std::string(MIDDLEGAME));
        uci.send("go depth 6");
        const std::vector<std::string> answer = uci.untilBestMove();
        const std::vector<std::string> words =
            wordsOf(answer.size() > 1 ? answer[answer.size() - 2] : "");
        const auto nodes = std::find(words.begin(), words.end(), "nodes");
        return nodes != words.end() && nodes + 1 != words.end() ? *(nodes + 1) : "";
    };
    const std::string byDefault = nodesToDepth6("");
    EXPECT_FALSE(byDefault.empty());
    EXPECT_EQ(nodesToDepth6("LMR_DEPTH value 3"), byDefault);
    EXPECT_NE(nodesToDepth6("LMR_DEPTH value 6"), byDefault);
}
#endif

TEST(Uci, EndOfInputEndsTheSessionWithStatusZero) {
    test::ProgramResult result = test::runProgram(KORVALEN_BINARY, "uci\nisready");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(linesOf(result.out).back(), "readyok");
}

TEST(Uci, AnswersIsReadyAndTellsWhatItDoesNotKnow) {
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
    EXPECT_EQ(uci.program().readLine(ANSWER), "info string unknown command: frobnicate the engine");
    EXPECT_EQ(uci.program().readLine(ANSWER), "info string no option named NoSuchOption");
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
    ASSERT_EQ(fromBook.size(), 1u) << fromBook.front();
    EXPECT_TRUE(isLegalMove(START_FEN, bestMoveOf(fromBook.back()))) << fromBook.back();

    uci.send("setoption name OwnBook value false");
    uci.send("setoption name Hash value 16");
    uci.send("ucinewgame");
    uci.send("position startpos");
    uci.send("go depth 3");
    std::vector<std::string> searched = uci.untilBestMove();
    ASSERT_GE(searched.size(), 2u);
    EXPECT_EQ(searched[searched.size() - 2].rfind("info depth 3 ", 0), 0u);
    EXPECT_TRUE(isLegalMove(START_FEN, bestMoveOf(searched.back()))) << searched.back();
}

TEST(Uci, BookFileNamesTheBookAndItsDefaultLooksEverywhere) {
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string damaged = folder / "damaged";
    std::ofstream(damaged) << "not a book";
    // The program's own book cut in the middle of its last record: all of it is skipped.
    const std::string cut = folder / "cut";
    const std::string book = test::fileContent(KORVALEN_SOURCE_DIR "/data/book");
    std::ofstream(cut, std::ios::binary) << book.substr(0, book.size() - 30);
    struct Case {
        std::string file;
        bool fromBook;
    };
    const Case cases[] = {
        {"/no/such/book", false},
        {damaged, false},  // not fatal: the engine searches
        {KORVALEN_SOURCE_DIR "/data/book", true},
        {"data/book", true},  // the default: found wherever the program looks
        {cut, false},         // after a good book too
    };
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
        EXPECT_TRUE(isLegalMove(START_FEN, bestMoveOf(answer.back()))) << answer.back();
    }
}

// A book move comes alone, without the lines of a search.
TEST(Uci, APolyglotBookAnswersByItsWeights) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("setoption name BookFile value " + test::POLYGLOT_SLICE);
    // The heaviest move of each position: e2e4 at the start, d7d5 after 1. a3, a position our
    // own book does not hold.
    const std::pair<const char*, const char*> answers[] = {
        {"startpos", "bestmove e2e4"}, {"startpos moves a2a3", "bestmove d7d5"}};
    for (const auto& [position, bestmove] : answers) {
        uci.send(std::string("position ") + position);
        uci.send("go depth 3");
        EXPECT_EQ(uci.untilBestMove(), std::vector<std::string>{bestmove}) << position;
    }
    // At random, every answer is still one of the book's moves for the position.
    uci.send("setoption name BookRandom value true");
    uci.send("position startpos");
    for (int i = 0; i < 10; ++i) {
        uci.send("go depth 3");
        std::vector<std::string> answer = uci.untilBestMove();
        ASSERT_EQ(answer.size(), 1u) << answer.front();
        EXPECT_TRUE(isLegalMove(START_FEN, bestMoveOf(answer.back()))) << answer.back();
    }
}

// The lines of a search without what changes from run to run: the time and the rate.
std::vector<std::string> withoutTimes(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        std::vector<std::string> words = wordsOf(line);
        std::string text;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if ((words[i] == "time" || words[i] == "nps") && i + 1 < words.size()) {
                ++i;
                continue;
            }
            text += (text.empty() ? "" : " ") + words[i];
        }
        kept.push_back(text);
    }
    return kept;
}

// The search of the position after e2e4 to depth 3, as the front end reads it.
std::vector<std::string> searchAfterE4(UciSession& uci) {
    uci.send("position startpos moves e2e4");
    uci.send("go depth 3");
    return withoutTimes(uci.untilBestMove());
}

// A network file that loads is told by its name; one that cannot be used is told with the
// reason, and the engine plays on with the network it had, as if the file had never been named.
TEST(Uci, ANetworkFileIsToldByItsNameOrRefusedWithTheReason) {
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string network = test::FIXTURE_NETWORK;
    const std::string bytes = test::fileContent(network);
    ASSERT_FALSE(bytes.empty());
    const std::string cut = folder / "cut.nnue";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const std::string overflowing = folder / "overflowing.nnue";
    std::ofstream(overflowing, std::ios::binary) << test::withNeuronWeights(bytes, 3, 768, 1100);
    const std::string kept =
        "; the engine keeps its network " + test::FIXTURE_NETWORK_NAME + " (" + network + ")";
    const struct {
        std::string file;
        std::string notice;
    } refused[] = {
        {"/no/such/network.nnue", "the network /no/such/network.nnue cannot be read"},
        {folder.path(), "the network " + folder.path() + " is a folder"},
        {"/dev/zero", "the network /dev/zero is not a regular file"},
        {cut, "the network " + cut + " has " + std::to_string(bytes.size() / 2) +
                  " bytes instead of " + std::to_string(bytes.size())},
        {overflowing, "the network " + overflowing +
                          " has input weights that can sum beyond 16 bits (hidden neuron 3)"},
    };

    UciSession alone;
    ASSERT_TRUE(alone.entered());
    alone.send("setoption name OwnBook value false");
    alone.send("setoption name EvalFile value " + network);
    EXPECT_EQ(alone.waitFor("info string"),
              "info string network " + test::FIXTURE_NETWORK_NAME + " (" + network + ")");
    const std::vector<std::string> withFixture = searchAfterE4(alone);
    ASSERT_EQ(withFixture.size(), 4u);  // depths 1 to 3, then the move

    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("setoption name OwnBook value false");
    uci.send("setoption name EvalFile value " + network);
    for (const auto& c : refused)
        uci.send("setoption name EvalFile value " + c.file);
    uci.send("isready");
    EXPECT_EQ(uci.program().readLine(ANSWER),
              "info string network " + test::FIXTURE_NETWORK_NAME + " (" + network + ")");
    for (const auto& c : refused)
        EXPECT_EQ(uci.program().readLine(ANSWER), "info string " + c.notice + kept);
    EXPECT_EQ(uci.program().readLine(ANSWER), "readyok");
    EXPECT_EQ(searchAfterE4(uci), withFixture);
    // The built-in network is told as such, and plays otherwise.
    uci.send("setoption name EvalFile value built-in");
    EXPECT_EQ(uci.waitFor("info string"),
              "info string network " + engine::full::builtInNetwork()->name + " (built-in)");
    EXPECT_NE(searchAfterE4(uci), withFixture);
    EXPECT_EQ(uci.program().errors(), "");
}

TEST(Uci, ADamagedPolyglotBookIsToldOnceAndTheEngineSearches) {
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    test::PolyglotWriter book;
    book.add({}, "e2e4", 1);
    const std::string damaged = folder / "damaged.bin";
    book.write(damaged, "cut");  // an entry and three bytes of the next
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("setoption name BookFile value " + damaged);
    uci.send("isready");
    EXPECT_EQ(uci.program().readLine(ANSWER),
              "info string " + damaged +
                  " is not a Polyglot book: its length is not a multiple of 16; the engine "
                  "searches instead");
    EXPECT_EQ(uci.program().readLine(ANSWER), "readyok");
    // A new game reads the book again, without a word.
    uci.send("ucinewgame");
    uci.send("position startpos");
    uci.send("go depth 3");
    std::vector<std::string> answer = uci.untilBestMove();
    ASSERT_EQ(answer.size(), 4u);  // depths 1 to 3, then the move
    for (std::size_t i = 0; i + 1 < answer.size(); ++i)
        EXPECT_TRUE(parseInfoLine(answer[i])) << answer[i];
    EXPECT_TRUE(isLegalMove(START_FEN, bestMoveOf(answer.back()))) << answer.back();
    EXPECT_EQ(uci.program().errors(), "");
}

// Info lines of a search to `depth` of the position, up to the move.
std::vector<std::string> searched(UciSession& uci, const std::string& fen, int depth) {
    uci.send("position fen " + fen);
    uci.send("go depth " + std::to_string(depth));
    return uci.untilBestMove();
}

TEST(Uci, SyzygyPathNamesTheTablesAndEveryInfoLineCountsTheirHits) {
    // Only c4 wins; every other move draws.
    const std::string fen = "8/8/8/4K3/8/8/2Pk4/8 w - - 0 1";
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("setoption name OwnBook value false");
    for (const std::string& line : searched(uci, fen, 3))
        EXPECT_EQ(line.find(" tbhits "), std::string::npos) << line;
    uci.send("setoption name SyzygyPath value " KORVALEN_SOURCE_DIR "/tests/data/syzygy");
    uci.send("isready");
    EXPECT_EQ(uci.program().readLine(ANSWER), "info string Found 35 tablebases (35 with DTZ)");
    EXPECT_EQ(uci.program().readLine(ANSWER), "readyok");
    std::vector<std::string> lines = searched(uci, fen, 4);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(bestMoveOf(lines.back()), "c2c4");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(parseInfoLine(lines[i])) << lines[i];
        // The ten root moves probed; a win the tables prove, below the mates.
        EXPECT_NE(lines[i].find(" score cp 31743 "), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(" tbhits 10 "), std::string::npos) << lines[i];
    }
    // Nothing probed, and told so.
    uci.send("setoption name SyzygyProbeLimit value 0");
    lines = searched(uci, fen, 3);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_NE(lines[i].find(" tbhits 0 "), std::string::npos) << lines[i];
    // Front ends send the default to say there are none.
    uci.send("setoption name SyzygyPath value <empty>");
    uci.send("setoption name SyzygyProbeLimit value 7");
    lines = searched(uci, fen, 3);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(" tbhits "), std::string::npos) << line;
    EXPECT_EQ(uci.program().errors(), "");
}

TEST(Uci, ADamagedTableIsToldOnceAndTheEnginePlaysOn) {
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string tables = KORVALEN_SOURCE_DIR "/tests/data/syzygy/";
    const std::string wdl = test::fileContent(tables + "KQvK.rtbw");
    ASSERT_FALSE(wdl.empty());
    const std::string damaged = folder / "KQvK.rtbw";
    std::ofstream(damaged, std::ios::binary) << wdl.substr(0, wdl.size() / 2);
    std::ofstream(folder / "KQvK.rtbz", std::ios::binary)
        << test::fileContent(tables + "KQvK.rtbz");
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("setoption name OwnBook value false");
    uci.send("setoption name SyzygyPath value " + folder.path());
    uci.send("isready");
    EXPECT_EQ(uci.program().readLine(ANSWER), "info string Found 1 tablebase (1 with DTZ)");
    EXPECT_EQ(uci.program().readLine(ANSWER), "readyok");
    const std::string told = "info string the table " + damaged +
                             " is cut or damaged (its length is not that of a complete table); "
                             "the engine plays on without it";
    const std::string fen = "8/8/8/8/8/2k5/8/KQ6 w - - 0 1";
    std::vector<std::string> lines = searched(uci, fen, 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), told), 1) << lines.front();
    EXPECT_TRUE(isLegalMove(fen, bestMoveOf(lines.back()))) << lines.back();
    lines = searched(uci, fen, 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), told), 0);
    EXPECT_TRUE(isLegalMove(fen, bestMoveOf(lines.back()))) << lines.back();
}

TEST(Uci, PositionFromStartposOrFenWithMoves) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    EXPECT_EQ(uci.legalMoves(), 20);
    uci.send("position startpos moves e2e4 e7e5 g1f3");
    EXPECT_EQ(uci.legalMoves(), 29);
    // Long castling is the king's move to the c-file.
    uci.send(
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 "
        "moves e1c1");
    EXPECT_EQ(uci.legalMoves(), 43);
    // The promotion letter chooses the piece.
    uci.send("position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8n");
    EXPECT_EQ(uci.legalMoves(), 5);
    uci.send("position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8q");
    EXPECT_EQ(uci.legalMoves(), 3);
}

TEST(Uci, RefusedPositionsKeepThePreviousOne) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("position startpos moves e2e4 e7e5 g1f3");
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
    int lastDepth = 0;
    std::string lastPvMove;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::optional<std::pair<int, std::string>> info = parseInfoLine(lines[i]);
        ASSERT_TRUE(info) << lines[i];
        std::tie(lastDepth, lastPvMove) = *info;
        // The full search measures its table.
        EXPECT_NE(lines[i].find(" hashfull "), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lastDepth, 3);
    std::string best = bestMoveOf(lines.back());
    EXPECT_TRUE(isLegalMove(MIDDLEGAME, best)) << lines.back();
    EXPECT_EQ(best, lastPvMove) << "the pv starts with the move played";
}

TEST(Uci, TheSearchOptionChoosesBetweenTheFullAndTheClassicSearch) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("setoption name OwnBook value false");
    uci.send(std::string("position fen ") + MIDDLEGAME);
    // The full search begins at depth 1, the classic one at depth 2.
    for (const auto& [choice, FIRST_DEPTH] :
         std::vector<std::pair<std::string, int>>{{"", 1}, {"classic", 2}, {"full", 1}}) {
        if (!choice.empty()) uci.send("setoption name Search value " + choice);
        uci.send("go depth 3");
        std::vector<std::string> lines = uci.untilBestMove();
        ASSERT_GE(lines.size(), 2u);
        std::optional<std::pair<int, std::string>> first = parseInfoLine(lines[0]);
        ASSERT_TRUE(first) << lines[0];
        EXPECT_EQ(first->first, FIRST_DEPTH) << choice;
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
    EXPECT_TRUE(isLegalMove(MIDDLEGAME, bestMoveOf(best))) << *best;
}

TEST(Uci, GoMovetimeAnswersInTime) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + MIDDLEGAME);
    auto start = std::chrono::steady_clock::now();
    uci.send("go movetime 200");
    std::optional<std::string> best = uci.waitFor("bestmove ");
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(best);
    EXPECT_TRUE(isLegalMove(MIDDLEGAME, bestMoveOf(best))) << *best;
    // Only a generous bound: the point is that the engine stops by itself.
    EXPECT_LT(took, 5s);
}

// The lines a fresh session writes for a search to a fixed depth after the options are set,
// without the figures of the clock (nps, time), which differ from run to run.
std::vector<std::string> searchedWith(const std::vector<std::string>& options) {
    UciSession uci;
    EXPECT_TRUE(uci.entered());
    uci.send("setoption name OwnBook value false");
    for (const std::string& option : options)
        uci.send("setoption name " + option);
    uci.send(std::string("position fen ") + MIDDLEGAME);
    uci.send("go depth 5");
    std::vector<std::string> lines = uci.untilBestMove();
    // What the options told is not the search's.
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("info string"); });
    for (std::string& line : lines) {
        const std::size_t nps = line.find(" nps ");
        const std::size_t pv = line.find(" pv ");
        if (nps != std::string::npos && pv != std::string::npos) line.erase(nps, pv - nps);
    }
    return lines;
}

TEST(Uci, UnlimitedStrengthIsTheFullEngine) {
    const std::vector<std::string> full = searchedWith({});
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(searchedWith({"UCI_Elo value 1000"}), full);
    EXPECT_EQ(searchedWith({"UCI_LimitStrength value true", "UCI_Elo value 1200",
                            "UCI_LimitStrength value false"}),
              full);
    EXPECT_NE(searchedWith({"UCI_LimitStrength value true", "UCI_Elo value 1200"}), full);
    EXPECT_EQ(searchedWith({"UCI_LimitStrength value true", "UCI_Elo value " + ELO_MAX}), full);
}

TEST(Uci, EloOutsideItsRangeIsHeldAtTheNearerEnd) {
    const std::string limit = "UCI_LimitStrength value true";
    EXPECT_EQ(searchedWith({limit, "UCI_Elo value 3"}),
              searchedWith({limit, "UCI_Elo value 1000"}));
    EXPECT_EQ(searchedWith({limit, "UCI_Elo value 99999"}),
              searchedWith({limit, "UCI_Elo value " + ELO_MAX}));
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
            EXPECT_TRUE(isLegalMove(MIDDLEGAME, bestMoveOf(best))) << elo << ": " << *best;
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
    EXPECT_FALSE(uci.answered());
    uci.send("stop");
    std::optional<std::string> best = uci.waitFor("bestmove ");
    ASSERT_TRUE(best);
    EXPECT_TRUE(isLegalMove(MIDDLEGAME, bestMoveOf(best))) << *best;
    // And it is ready for the next search.
    uci.send("isready");
    EXPECT_TRUE(uci.waitFor("readyok"));
}

TEST(Uci, InfiniteWaitsForStopEvenWhenTheSearchIsOver) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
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
    EXPECT_NE(lines[lines.size() - 2].find(" score mate 1 "), std::string::npos)
        << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), "bestmove a1a8");
}

// The three per mille of "wdl W D L" right after the score of an info line; nothing without.
std::optional<std::vector<int>> chancesOf(const std::string& line) {
    const std::vector<std::string> words = wordsOf(line);
    const auto score = std::find(words.begin(), words.end(), "score");
    if (score == words.end() || words.end() - score < 7 || score[3] != "wdl") return std::nullopt;
    std::vector<int> chances;
    for (int i = 4; i < 7; ++i) {
        if (!isNumber(score[i])) return std::nullopt;
        chances.push_back(std::stoi(score[i]));
    }
    return score[7] == "nodes" ? std::optional(chances) : std::nullopt;
}

TEST(Uci, ShowWdlGivesTheChancesAfterTheScore) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    // The lines of a search of the position to the depth, bestmove last.
    const auto searched = [&](const std::string& fen, const std::string& depth) {
        uci.send("position fen " + fen);
        uci.send("go depth " + depth);
        return uci.untilBestMove();
    };
    uci.send("setoption name OwnBook value false");
    std::vector<std::string> lines = searched(MIDDLEGAME, "3");
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].find(" wdl "), std::string::npos) << lines[i];

    uci.send("setoption name UCI_ShowWDL value true");
    lines = searched(MIDDLEGAME, "3");
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::optional<std::vector<int>> chances = chancesOf(lines[i]);
        ASSERT_TRUE(chances) << lines[i];
        EXPECT_EQ((*chances)[0] + (*chances)[1] + (*chances)[2], 1000) << lines[i];
    }
    lines = searched(MATE_IN_ONE, "3");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(" score mate 1 wdl 1000 0 0 nodes "), std::string::npos)
        << lines[lines.size() - 2];

    uci.send("setoption name UCI_ShowWDL value false");
    lines = searched(MIDDLEGAME, "2");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(parseInfoLine(lines[0])) << lines[0];
}

TEST(Uci, MultiPvGivesTheBestLinesEachWithItsRank) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    // Three mates in one: a1a8, b1b8 and d1d8.
    const std::string threeMates = "7k/5ppp/8/8/8/8/5PPP/RR1Q2K1 w - - 0 1";
    uci.send("setoption name MultiPV value 3");
    uci.send("position fen " + threeMates);
    uci.send("go depth 4");
    std::vector<std::string> lines = uci.untilBestMove();
    ASSERT_EQ(lines.size(), 4u * 3 + 1) << "three lines for each of four depths";
    std::vector<std::string> firstMoves;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string rank = std::to_string(i % 3 + 1);
        const std::string depth = std::to_string(i / 3 + 1);
        EXPECT_EQ(lines[i].rfind("info depth " + depth + " seldepth ", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(" multipv " + rank + " score mate 1 "), std::string::npos)
            << lines[i];
        const std::size_t pv = lines[i].find(" pv ");
        ASSERT_NE(pv, std::string::npos) << lines[i];
        if (i / 3 == 3) firstMoves.push_back(lines[i].substr(pv + 4, 4));
    }
    EXPECT_EQ(lines.back(), "bestmove " + firstMoves.front());
    std::sort(firstMoves.begin(), firstMoves.end());
    EXPECT_EQ(firstMoves, (std::vector<std::string>{"a1a8", "b1b8", "d1d8"}));

    // One line again: the lines are as they always were.
    uci.send("setoption name MultiPV value 1");
    uci.send("go depth 2");
    lines = uci.untilBestMove();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(parseInfoLine(lines[1])) << lines[1];
}

// The first move of every info line's principal variation; "" for a line of another shape.
std::string firstPvMove(const std::string& line) {
    std::vector<std::string> words = wordsOf(line);
    auto pv = std::find(words.begin(), words.end(), "pv");
    return pv != words.end() && pv + 1 != words.end() ? *(pv + 1) : "";
}

TEST(Uci, SearchmovesSearchesAndReportsOnlyTheListedMoves) {
    struct Case {
        const char* go;
        std::vector<std::string> allowed;
    };
    // Moves that are not legal (or no moves at all) are passed over; the book keeps to the
    // list too.
    const Case cases[] = {
        {"go searchmoves a2a3 depth 5", {"a2a3"}},
        {"go searchmoves a2a3 h2h3 depth 5", {"a2a3", "h2h3"}},
        {"go depth 4 searchmoves g1f3 zz99 e2e5 b1c3", {"g1f3", "b1c3"}},
        {"go searchmoves b1c3 e2e4 nodes 5000", {"b1c3", "e2e4"}},
    };
    for (const char* lines : {"1", "3"}) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        uci.send(std::string("setoption name MultiPV value ") + lines);
        for (const Case& c : cases) {
            uci.send("position startpos");
            uci.send(c.go);
            const std::vector<std::string> answer = uci.untilBestMove();
            ASSERT_GE(answer.size(), 1u) << c.go;
            const auto allowed = [&](const std::string& move) {
                return std::find(c.allowed.begin(), c.allowed.end(), move) != c.allowed.end();
            };
            std::vector<std::string> reported;
            for (std::size_t i = 0; i + 1 < answer.size(); ++i) {
                EXPECT_TRUE(allowed(firstPvMove(answer[i]))) << c.go << ": " << answer[i];
                reported.push_back(firstPvMove(answer[i]));
            }
            EXPECT_TRUE(allowed(bestMoveOf(answer.back()))) << c.go << ": " << answer.back();
            // Several lines: as many as there are listed legal moves, all of them.
            if (std::string(lines) == "3" && answer.size() > 2) {
                std::vector<std::string> last(reported.end() - std::ssize(c.allowed),
                                              reported.end());
                std::sort(last.begin(), last.end());
                std::vector<std::string> expected = c.allowed;
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(last, expected) << c.go;
            }
        }
        // None of them legal: every move is searched.
        uci.send("setoption name OwnBook value false");
        uci.send("position startpos");
        uci.send("go searchmoves e2e5 depth 3");
        EXPECT_TRUE(isLegalMove(START_FEN, bestMoveOf(uci.untilBestMove().back())));
    }
    // Castling in the front end's notation: the king's move, or under UCI_Chess960 the king
    // taking its rook.
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send("position fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    uci.send("go depth 3 searchmoves e1g1");
    EXPECT_EQ(bestMoveOf(uci.untilBestMove().back()), "e1g1");
    uci.send("setoption name UCI_Chess960 value true");
    uci.send("go depth 3 searchmoves e1a1");
    EXPECT_EQ(bestMoveOf(uci.untilBestMove().back()), "e1a1");
}

// Whatever ends the search, a limit of its own or one of the strength, in the middle of an
// iteration too, the last info line is that of the move played.
TEST(Uci, TheLastInfoLineIsThatOfTheMovePlayed) {
    const char* const positions[] = {
        MIDDLEGAME,
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/pppp1ppp/4p3/8/2PP4/8/PP2PPPP/RNBQKBNR b KQkq - 0 2",
        "8/2k5/3p4/p2P1p2/P2P1P2/8/3K4/8 w - - 0 1",
    };
    struct Setting {
        const char* option;
        const char* value;
        std::vector<const char*> goes;
    };
    // Node limits end most iterations in the middle, the strength levels by their nodes.
    const std::vector<const char*> byNodes = {"go nodes 300", "go nodes 500", "go nodes 1200",
                                              "go nodes 4000", "go nodes 25000"};
    const std::vector<const char*> byDepth = {"go depth 1", "go depth 4", "go depth 7"};
    const std::vector<const char*> byStrength = {"go movetime 10000"};
    const Setting settings[] = {
        {"Threads", "1", byNodes},       {"Threads", "1", byDepth},
        {"Threads", "3", byNodes},       {"UCI_Elo", "1000", byStrength},
        {"UCI_Elo", "1200", byStrength}, {"UCI_Elo", "1400", byStrength},
        {"UCI_Elo", "1600", byStrength}, {"UCI_Elo", "1800", byStrength},
        {"UCI_Elo", "2000", byStrength}, {"UCI_Elo", "2100", byStrength},
    };
    for (const Setting& setting : settings) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        uci.send("setoption name OwnBook value false");
        if (std::string(setting.option) == "UCI_Elo")
            uci.send("setoption name UCI_LimitStrength value true");
        uci.send(std::string("setoption name ") + setting.option + " value " + setting.value);
        for (const char* fen : positions) {
            for (const char* go : setting.goes) {
                uci.send(std::string("position fen ") + fen);
                uci.send(go);
                const std::vector<std::string> answer = uci.untilBestMove();
                const std::string where =
                    std::string(setting.option) + " " + setting.value + ", " + go + ": " + fen;
                ASSERT_GE(answer.size(), 2u) << where;
                const std::string& last = answer[answer.size() - 2];
                EXPECT_TRUE(parseInfoLine(last)) << where << ": " << last;
                EXPECT_EQ(firstPvMove(last), bestMoveOf(answer.back())) << where << ": " << last;
            }
        }
    }
}

TEST(Uci, FourThreadsFindTheMatesOneThreadFinds) {
    const std::tuple<const char*, const char*, const char*> mates[] = {
        {MATE_IN_ONE, "a1a8", " score mate 1 "},
        {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", "a1a6", " score mate 2 "},
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "g3g6", " score mate 2 "},
        {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", "h6h7", " score mate 2 "},
    };
    for (const char* threads : {"1", "4"}) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        uci.send(std::string("setoption name Threads value ") + threads);
        // Deep enough that the quiet first moves stand out however the threads share the
        // work: at 8 plies four threads now and then miss WAC's Qg6, and the network, which
        // sees white's knight lost, finds the queen's sacrifice at 16.
        for (const auto& [fen, move, score] : mates) {
            uci.send(std::string("position fen ") + fen);
            uci.send("go depth 16");
            std::vector<std::string> lines = uci.untilBestMove();
            ASSERT_GE(lines.size(), 2u) << threads << " threads, " << fen;
            EXPECT_NE(lines[lines.size() - 2].find(score), std::string::npos)
                << threads << " threads: " << lines[lines.size() - 2];
            EXPECT_EQ(bestMoveOf(lines.back()), move) << threads << " threads: " << lines.back();
        }
        EXPECT_EQ(uci.program().errors(), "");
    }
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
    EXPECT_EQ(uci.waitFor("Nodes searched"), "Nodes searched: 8902");
    // Perft is no search: no bestmove follows, and the next command is answered.
    uci.send("isready");
    EXPECT_EQ(uci.program().readLine(ANSWER), "readyok");
}

// Every way a search is ended, by a command, the end of input or its own limits, ends even a
// first iteration that would take minutes, with a legal move.
TEST(Uci, EveryEndOfASearchEndsEvenTheFirstIteration) {
    enum class End { Stop, Quit, EndOfInput, ByItself };
    struct Case {
        const char* go;
        End end;
    };
    const Case cases[] = {
        {"go infinite", End::Stop},
        {"go depth 1", End::Stop},
        {"go movetime 100000", End::Stop},
        {"go nodes 100000000", End::Stop},
        {"go infinite", End::Quit},
        {"go depth 1", End::EndOfInput},
        {"go movetime 1000", End::ByItself},
        {"go nodes 100000", End::ByItself},
        {"go wtime 2000 btime 2000", End::ByItself},
    };
    for (const Case& c : cases) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        // The classic search where the program has more than one; an unknown option is
        // passed over.
        uci.send("setoption name Search value classic");
        uci.send(std::string("position fen ") + QUEENS);
        uci.send(c.go);
        if (c.end == End::Stop) uci.send("stop");
        if (c.end == End::Quit) uci.send("quit");
        if (c.end == End::EndOfInput) uci.program().closeInput();
        std::optional<std::string> best = uci.waitFor("bestmove ");
        ASSERT_TRUE(best) << c.go;
        EXPECT_TRUE(isLegalMove(QUEENS, bestMoveOf(best))) << c.go << ": " << *best;
        if (c.end == End::Quit || c.end == End::EndOfInput) {
            EXPECT_EQ(uci.program().wait(ANSWER), 0) << c.go;
        }
    }
}

TEST(Uci, GoPerftBelowOneCountsOneAndAnyPerftCanBeStopped) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + QUEENS);
    for (const char* go : {"go perft 0", "go perft -3", "go perft -99999999999999999999"}) {
        uci.send(go);
        EXPECT_EQ(uci.program().readLine(ANSWER), "Nodes searched: 1") << go;
    }
    uci.send("go perft");
    EXPECT_EQ(uci.program().readLine(ANSWER), "info string go perft needs a depth");
    // Neither is a search: no bestmove follows.
    uci.send("isready");
    EXPECT_EQ(uci.program().readLine(ANSWER), "readyok");

    // Far too deep to end by itself; stop ends it, and the next command is answered.
    uci.send("position startpos");
    uci.send("go perft 99999");
    uci.send("isready");
    EXPECT_EQ(uci.waitFor("readyok"), "readyok");
    uci.send("stop");
    EXPECT_EQ(uci.waitFor("info string"), "info string perft stopped");
    uci.send("isready");
    EXPECT_EQ(uci.program().readLine(ANSWER), "readyok");
    uci.send("go perft 7");
    uci.send("quit");
    EXPECT_EQ(uci.program().wait(ANSWER), 0);
}

TEST(Uci, TheLargestClockNumbersGiveALegalMove) {
    for (const char* go :
         {"go wtime 0 winc 9223372036854775807", "go wtime 9223372036854775807 movestogo 1",
          "go wtime 99999999999999999999999 btime -99999999999999999999 "
          "winc 9223372036854775807 movestogo 9223372036854775807"}) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        uci.send(std::string("position fen ") + MIDDLEGAME);
        uci.send(go);
        uci.send("stop");
        std::optional<std::string> best = uci.waitFor("bestmove ");
        ASSERT_TRUE(best) << go;
        EXPECT_TRUE(isLegalMove(MIDDLEGAME, bestMoveOf(best))) << *best;
        uci.send("quit");
        EXPECT_EQ(uci.program().wait(ANSWER), 0);
        EXPECT_EQ(uci.program().errors(), "") << go;
    }
}

// A line of the engine's answer without what depends on the machine's speed.
std::string withoutTimes(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    std::string result;
    while (in >> word) {
        if (word == "time" || word == "nps") {
            in >> word;
            continue;
        }
        result += (result.empty() ? "" : " ") + word;
    }
    return result;
}

// What the engine answers to a search and a count after the set-up: every line up to the
// bestmove and up to the perft total, without their times.
std::vector<std::string> answersAfter(const std::string& setUp) {
    UciSession uci;
    if (!uci.entered()) return {"no uciok"};
    uci.send(setUp + "isready");
    std::vector<std::string> answers;
    while (std::optional<std::string> line = uci.program().readLine(ANSWER)) {
        if (*line == "readyok") break;
        answers.push_back(*line);  // the refusals
    }
    uci.send("go depth 4");
    for (const std::string& line : uci.untilBestMove())
        answers.push_back(withoutTimes(line));
    uci.send("go perft 2");
    while (std::optional<std::string> line = uci.program().readLine(ANSWER)) {
        answers.push_back(*line);
        if (line->starts_with("Nodes searched")) break;
    }
    return answers;
}

// A refused command changes nothing: the position and its history (a repetition that the
// search sees) give the same search and the same count as without it.
TEST(Uci, RefusedCommandsLeaveThePositionAndItsHistory) {
    const std::string setUp =
        "setoption name OwnBook value false\n"
        "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1\n";
    const std::string refused =
        "position startpos moves e2e4 e7e5 e1e8\n"
        "position fen garbage\n"
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1\n"
        "position startpos moves e2e4 e2e4\n"
        "setoption name Hash value many\n"
        "setoption name NoSuchOption value 1\n"
        "setoption name OwnBook value maybe\n";
    std::vector<std::string> expected = {
        "info string illegal move e1e8 (move 3 of the list); position unchanged",
        "info string bad FEN \"garbage\" (invalid FEN: FEN needs 4 to 6 fields (placement, side, "
        "castling, en passant, clocks)); position unchanged",
        "info string bad FEN \"8/8/8/8/8/8/8/8 w - - 0 1\" (invalid FEN: each side needs exactly "
        "one king); position unchanged",
        "info string illegal move e2e4 (move 2 of the list); position unchanged",
        "info string refused Hash value \"many\": a number from 1 to 33554432",
        "info string no option named NoSuchOption",
        "info string refused OwnBook value \"maybe\": true or false",
    };
    const std::vector<std::string> unrefused = answersAfter(setUp);
    ASSERT_GT(unrefused.size(), 20u);
    expected.insert(expected.end(), unrefused.begin(), unrefused.end());
    EXPECT_EQ(answersAfter(setUp + refused), expected);
}

TEST(Uci, QuitDuringASearchEndsTheProgram) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + MIDDLEGAME);
    uci.send("go infinite");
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
    uci.program().closeInput();
    EXPECT_EQ(uci.program().wait(ANSWER), 0);
}

TEST(Uci, StopQuitAndEndOfInputEndEvenTheFirstIteration) {
    for (const std::string ending : {"stop", "quit", "end of input"}) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        uci.send("setoption name Search value classic");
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
            EXPECT_TRUE(isLegalMove(QUEENS, bestMoveOf(best))) << *best;
            uci.send("quit");
        }
        EXPECT_EQ(uci.program().wait(ANSWER), 0) << ending;
        while (uci.program().readLine(100ms)) {
        }
        // No iteration had ended: the move is the best root move so far.
        const std::vector<std::string>& lines = uci.program().lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.starts_with("info ") &&
                                           !line.starts_with("info string network ");
                                }),
                  0)
            << ending;
    }
}

TEST(Uci, ASingleLegalMoveIsPlayedAtOnceUnderAClock) {
    const char* forced = "7k/8/8/8/8/8/6q1/7K w - - 0 1";
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + forced);
    uci.send("go wtime 60000 btime 60000");
    // No iteration: the move comes without thinking output.
    EXPECT_EQ(uci.untilBestMove(), std::vector<std::string>{"bestmove h1g2"});
}

// The reply the engine expects comes with its move: the second move of the last iteration's
// line, legal after the first. Under both searches.
TEST(Uci, BestmoveNamesTheSecondMoveOfTheLineAsThePonderMove) {
    for (const char* kind : {"classic", "full"}) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        uci.send(std::string("setoption name Search value ") + kind);
        uci.send(std::string("position fen ") + MIDDLEGAME);
        uci.send("go depth 5");
        std::vector<std::string> lines = uci.untilBestMove();
        ASSERT_GE(lines.size(), 2u) << kind;
        std::vector<std::string> info = wordsOf(lines[lines.size() - 2]);
        auto pv = std::find(info.begin(), info.end(), "pv");
        ASSERT_GE(info.end() - pv, 3) << lines[lines.size() - 2];
        EXPECT_EQ(lines.back(), "bestmove " + pv[1] + " ponder " + pv[2]) << kind;
        EXPECT_TRUE(isLegalLine(MIDDLEGAME, {pv[1], pv[2]})) << lines.back();
    }
}

// Pondering has no time limit and gives no answer before ponderhit, however long it lasts; after
// it the clocks of go ponder apply, and the answer comes by itself.
TEST(Uci, PonderhitTurnsThePonderSearchIntoTheSearchOfTheMove) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + MIDDLEGAME);
    uci.send("go ponder wtime 3000 btime 3000");  // the move may take a fraction of a second
    ASSERT_TRUE(uci.waitFor("info depth"));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(uci.stillWithoutAnswer());
    uci.send("ponderhit");
    std::optional<std::string> best = uci.waitFor("bestmove ");
    ASSERT_TRUE(best);
    EXPECT_TRUE(isLegalMove(MIDDLEGAME, bestMoveOf(best))) << *best;
}

// A ponder search that ends by itself (the test program's depth cap) keeps its answer for
// ponderhit or stop.
TEST(Uci, APonderSearchThatHasEndedWaitsForPonderhitOrStop) {
    for (const char* command : {"ponderhit", "stop"}) {
        UciSession uci(KORVALEN_QUICK_BINARY);
        ASSERT_TRUE(uci.entered());
        uci.send(std::string("position fen ") + MIDDLEGAME);
        uci.send("go ponder wtime 3000 btime 3000");
        ASSERT_TRUE(uci.waitFor("info depth 3 ")) << command;  // its last iteration
        EXPECT_TRUE(uci.stillWithoutAnswer()) << command;
        uci.send(command);
        std::optional<std::string> best = uci.waitFor("bestmove ");
        ASSERT_TRUE(best) << command;
        EXPECT_TRUE(isLegalMove(MIDDLEGAME, bestMoveOf(best))) << *best;
    }
}

// A miss: the opponent played another move. The front end stops the ponder search, which answers
// at once, and has the move played searched.
TEST(Uci, StopEndsPonderingAndTheMovePlayedInsteadIsSearched) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + MIDDLEGAME + " moves c4d5 e6d5");
    uci.send("go ponder wtime 60000 btime 60000");  // the move would have seconds
    ASSERT_TRUE(uci.waitFor("info depth"));
    uci.send("stop");
    std::optional<std::string> pondered = uci.waitFor("bestmove ");
    ASSERT_TRUE(pondered);
    EXPECT_TRUE(isLegalLine(MIDDLEGAME, {"c4d5", "e6d5", bestMoveOf(pondered)})) << *pondered;
    uci.send(std::string("position fen ") + MIDDLEGAME + " moves c4d5 f6d5");
    uci.send("go wtime 3000 btime 3000");
    std::optional<std::string> best = uci.waitFor("bestmove ");
    ASSERT_TRUE(best);
    EXPECT_TRUE(isLegalLine(MIDDLEGAME, {"c4d5", "f6d5", bestMoveOf(best)})) << *best;
}

// The lines of a search to depth 5 of the middlegame, without the times that vary.
std::vector<std::string> searchLines(UciSession& uci) {
    uci.send(std::string("position fen ") + MIDDLEGAME);
    uci.send("go depth 5");
    std::vector<std::string> lines;
    for (const std::string& line : uci.untilBestMove()) {
        std::string kept;
        bool timed = false;  // the word before was nps or time
        for (const std::string& word : wordsOf(line)) {
            kept += timed ? std::string("- ") : word + " ";
            timed = word == "nps" || word == "time";
        }
        lines.push_back(kept);
    }
    return lines;
}

// After Clear Hash a search is that of an engine that has seen nothing, while a search on the
// table the last one filled differs. Under both searches.
TEST(Uci, ClearHashEmptiesTheTableOfTheSearchInUse) {
    for (const char* kind : {"classic", "full"}) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        uci.send(std::string("setoption name Search value ") + kind);
        const std::vector<std::string> fresh = searchLines(uci);
        ASSERT_NE(searchLines(uci), fresh) << kind << ": the table is in use";
        uci.send("setoption name Clear Hash");
        EXPECT_EQ(searchLines(uci), fresh) << kind;
    }
}

// Each mistake gets one line that says what was wrong, and the next command is answered.
TEST(Uci, EveryMistakeIsToldInOneLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"lots of nonsense", "info string unknown command: lots of nonsense"},
        {"setoption name Hash value lots",
         "info string refused Hash value \"lots\": a number from 1 to 33554432"},
        {"setoption name hash value",
         "info string refused Hash value \"\": a number from 1 to 33554432"},
        {"setoption name UCI_Elo value strong",
         "info string refused UCI_Elo value \"strong\": a number from " + ELO_MIN + " to " +
             ELO_MAX},
        {"setoption name OwnBook value perhaps",
         "info string refused OwnBook value \"perhaps\": true or false"},
        {"setoption name Search value deep",
         "info string refused Search value \"deep\": full or classic"},
        {"setoption name No Such Option value 1", "info string no option named No Such Option"},
        {"setoption value 1", "info string setoption needs name NAME [value VALUE]"},
        {"setoption name BookFile value /no/such/book",
         "info string the book /no/such/book cannot be opened; the engine searches instead"},
        // Values outside the range are held at its nearer end, and told.
        {"setoption name Hash value 0",
         "info string Hash value 0 held at 1: a number from 1 to 33554432"},
        {"setoption name Threads value 300",
         "info string Threads value 300 held at 256: a number from 1 to 256"},
        {"setoption name MultiPV value 0",
         "info string MultiPV value 0 held at 1: a number from 1 to 256"},
        {"setoption name MultiPV value 99999",
         "info string MultiPV value 99999 held at 256: a number from 1 to 256"},
        {"setoption name Move Overhead value -5",
         "info string Move Overhead value -5 held at 0: a number from 0 to 5000"},
        // Control bytes are not written back as they came.
        {std::string("frob\0\x01\x1b[2J", 10),
         "info string unknown command: frob\\x00\\x01\\x1b[2J"},
        {"setoption name \x07"
         "Bell value 1",
         "info string no option named \\x07Bell"},
    };
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    for (const auto& [line, answer] : cases) {
        uci.send(line);
        uci.send("isready");
        EXPECT_EQ(uci.program().readLine(ANSWER), answer) << line;
        EXPECT_EQ(uci.program().readLine(ANSWER), "readyok") << line;
    }
    // Values within the range, a fraction dropped, and blank lines are no mistakes.
    for (const char* quiet : {"setoption name Hash value 1", "setoption name MultiPV value 256",
                              "setoption name Move Overhead value 20.5", "", "   "}) {
        uci.send(quiet);
        uci.send("isready");
        EXPECT_EQ(uci.program().readLine(ANSWER), "readyok") << '"' << quiet << '"';
    }
    EXPECT_EQ(uci.program().errors(), "");
}

// A go whose numbers cannot all be read, or that asks what the engine does not do, tells each
// such word in a line and searches with the rest, as Stockfish does: without a limit it
// could read, until stop.
TEST(Uci, AGoThatCannotBeReadIsToldAndSearchesWithWhatItCouldRead) {
    const std::string depthRange = "a number from 1 to 2147483647";
    const std::string clockRange = "a number from 0 to 1000000000000";
    const struct {
        const char* go;
        std::vector<std::string> told;
        bool untilStop;
    } cases[] = {
        {"go depth abc", {"refused depth value \"abc\": " + depthRange}, true},
        {"go mate 3", {"go mate is not supported: searching without it"}, true},
        {"go wtime abc btime abc",
         {"refused wtime value \"abc\": " + clockRange,
          "refused btime value \"abc\": " + clockRange},
         true},
        {"go movetime 1e3", {"refused movetime value \"1e3\": " + clockRange}, true},
        {"go depth", {"depth needs " + depthRange}, true},
        {"go depth movetime 50", {"depth needs " + depthRange}, false},
        {"go depth 2 movetime abc", {"refused movetime value \"abc\": " + clockRange}, false},
        {"go depth 0", {"depth value 0 held at 1: " + depthRange}, false},
        {"go nodes 500 faster", {"unknown go parameter \"faster\""}, false},
        {"go mate 2 depth 3", {"go mate is not supported: searching without it"}, false},
    };
    for (const auto& c : cases) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        uci.send("setoption name OwnBook value false");
        uci.send(std::string("position fen ") + MIDDLEGAME);
        uci.send(c.go);
        for (const std::string& told : c.told)
            EXPECT_EQ(uci.program().readLine(ANSWER), "info string " + told) << c.go;
        if (c.untilStop) {
            EXPECT_TRUE(uci.stillWithoutAnswer()) << c.go;
            uci.send("stop");
        }
        const std::vector<std::string> lines = uci.untilBestMove();
        ASSERT_FALSE(lines.empty()) << c.go;
        EXPECT_TRUE(isLegalMove(MIDDLEGAME, bestMoveOf(lines.back()))) << c.go << lines.back();
        for (const std::string& line : lines)
            EXPECT_FALSE(line.starts_with("info string")) << c.go << ": " << line;
    }
}

// While the engine thinks an unknown command is told at once; d waits for the move, since the
// search may be using the board.
TEST(Uci, WhileThinkingAnUnknownCommandIsToldAndDWaits) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    uci.send(std::string("position fen ") + MIDDLEGAME);
    uci.send("go infinite");
    ASSERT_TRUE(uci.waitFor("info depth"));
    uci.send("what now");
    uci.send("d");
    EXPECT_TRUE(uci.waitFor("info string unknown command: what now"));
    EXPECT_TRUE(uci.stillWithoutAnswer());
    uci.send("stop");
    ASSERT_TRUE(uci.waitFor("bestmove "));
    EXPECT_EQ(uci.waitFor("Fen: "), std::string("Fen: ") + MIDDLEGAME);
}

// d shows the board as the console does, its FEN and its Polyglot key, which the Polyglot
// book format documents for these positions.
TEST(Uci, DShowsTheBoardItsFenAndItsKey) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    const std::pair<const char*, const char*> positions[] = {
        {"startpos", "463B96181691FC9C"},
        {"startpos moves e2e4", "823C9B50FD114196"},
        {"startpos moves e2e4 d7d5 e4e5 f7f5", "22A48B5A8E47FF78"},
    };
    for (const auto& [position, key] : positions) {
        uci.send(std::string("position ") + position);
        uci.send("d");
        uci.send("isready");
        std::vector<std::string> shown;
        while (std::optional<std::string> line = uci.program().readLine(ANSWER)) {
            if (*line == "readyok") break;
            shown.push_back(*line);
        }
        ASSERT_EQ(shown.size(), 14u) << position;
        EXPECT_EQ(shown[0], "");
        EXPECT_EQ(shown[1], "8   r n b q k b n r ") << position;
        EXPECT_EQ(shown[9], "") << position;
        EXPECT_EQ(shown[10], "    a b c d e f g h ") << position;
        EXPECT_EQ(shown[11], "") << position;
        EXPECT_EQ(shown[12].rfind("Fen: ", 0), 0u) << position;
        EXPECT_EQ(shown[13], std::string("Key: ") + key) << position;
    }
    uci.send(std::string("position fen ") + MIDDLEGAME);
    uci.send("d");
    EXPECT_EQ(uci.waitFor("Fen: "), std::string("Fen: ") + MIDDLEGAME);
}

// The resident memory of a running process in kilobytes, or -1 where the system does not tell.
long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// A table larger than half of the machine's memory is held at that half and told; the table's
// pages are not touched until a search reaches them, so the program stays small.
TEST(Uci, HashAboveTheMachineIsHeldAtHalfItsMemoryAndTold) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) GTEST_SKIP() << "the system does not tell its memory";
    const long long half = static_cast<long long>(pages) * pageSize / 2 / (1024 * 1024);
    for (const char* asked : {"9223372036854775808", "33554432"}) {
        UciSession uci;
        ASSERT_TRUE(uci.entered());
        uci.send(std::string("setoption name Hash value ") + asked);
        uci.send("isready");
        std::optional<std::string> told = uci.program().readLine(ANSWER);
        // Beyond the option's range the value is held at its end first.
        if (told && told->starts_with("info string Hash value " + std::string(asked))) {
            EXPECT_EQ(*told, "info string Hash value " + std::string(asked) +
                                 " held at 33554432: a number from 1 to 33554432");
            told = uci.program().readLine(ANSWER);
        }
        ASSERT_TRUE(told && told->starts_with("info string Hash: ") && told->ends_with(" MB"))
            << told.value_or("<nothing>");
        // Half of the memory, or half of that as often as the system refused.
        long long taken = std::stoll(told->substr(18));
        long long held = half;
        while (held > taken)
            held /= 2;
        EXPECT_EQ(taken, held) << *told << " of " << half << " MB";
        EXPECT_EQ(uci.program().readLine(ANSWER), "readyok");
        // A search in the table still answers.
        uci.send("position startpos moves e2e4");
        uci.send("setoption name OwnBook value false");
        uci.send("go depth 4");
        EXPECT_TRUE(uci.waitFor("bestmove "));
        const long resident = residentKilobytes(uci.program().pid());
        if (resident >= 0) {
            EXPECT_LT(resident, 1024 * 1024) << "kB at most, asked " << asked;
        }
    }
}

// The size asked for is taken without a word when the machine has it.
TEST(Uci, HashWithinTheMachineIsTakenWithoutAWord) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    for (const char* megabytes : {"1", "64", "16"}) {
        uci.send(std::string("setoption name Hash value ") + megabytes);
        uci.send("ucinewgame");
        uci.send("isready");
        EXPECT_EQ(uci.program().readLine(ANSWER), "readyok") << megabytes;
    }
}

}  // namespace
}  // namespace korvalen
