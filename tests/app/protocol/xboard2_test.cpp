// Black-box tests of the XBoard driver after "protover 2": the real program entered with
// "xboard" at the mode prompt, driven line by line as a front end drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/full/nnue/built_in_network.h"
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

const std::string FEATURES_1 = "feature myname=\"KorVALEN 0.2b\" sigint=0 sigterm=0 analyze=0";
// The variants and the options come before the line that ends with done=1.
const std::string OPTION_FEATURES =
    "feature variants=\"normal,fischerandom\"\n"
    "feature option=\"BookFile -file data/book\"\n"
    "feature option=\"BookRandom -check 0\"\n"
    "feature option=\"Search -combo *full /// classic\"\n"
    "feature option=\"Clear Hash -button\"\n"
    "feature option=\"UCI_LimitStrength -check 0\"\n"
    "feature option=\"UCI_Elo -spin " +
    std::to_string(korvalen::engine::MAX_ELO) + " " + std::to_string(korvalen::engine::MIN_ELO) +
    " " + std::to_string(korvalen::engine::MAX_ELO) +
    "\"\n"
    "feature option=\"Move Overhead -spin 10 0 5000\"\n"
    "feature option=\"Evaluation -combo *network /// hand-written\"\n"
    "feature option=\"EvalFile -file built-in\"";
// Which network plays, as a comment before done=1.
const std::string NETWORK_COMMENT =
    "# network " + korvalen::engine::full::builtInNetwork()->name + " (built-in)";
const std::string FEATURES_2 =
    "feature ping=1 setboard=1 playother=1 usermove=1 time=1 draw=0 sigint=0 sigterm=0 reuse=1 "
    "analyze=1 colors=0 san=0 memory=1 smp=1 egt=\"syzygy\" done=1";
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";  // Ra8#
const char* const QUEENS = "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w - - 0 1";
// Out of the book, with plenty to think about.
const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";

// The position as the front end keeps it: every move of either side must be legal on it.
class Referee {
public:
    explicit Referee(const std::string& fen = START) {
        std::string error;
        board_.reset(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    }
    bool play(const std::string& text) {
        if (!board_) return false;  // a FEN the test got wrong
        std::unique_ptr<logic::Move> move(board_->findMoveByText(text));
        if (!move) return false;
        move->execute(*board_);
        board_->pushMove(move.release());
        return true;
    }
    // The first legal move in generation order: a reply that needs no thought.
    std::string anyMove() {
        if (!board_) return "";
        logic::MoveList moves;
        board_->generateLegalMoves(moves, false);
        std::string text = moves.empty() ? "" : moves.front()->toProtocolString();
        for (logic::Move* move : moves)
            delete move;
        return text;
    }
    // A legal move other than `except`.
    std::string otherMove(const std::string& except) {
        if (!board_) return "";
        logic::MoveList moves;
        board_->generateLegalMoves(moves, false);
        std::string text;
        for (logic::Move* move : moves) {
            if (text.empty() && move->toProtocolString() != except) text = move->toProtocolString();
            delete move;
        }
        return text;
    }
    std::string fen() const { return board_ ? board_->toFen() : "<no position>"; }

private:
    std::unique_ptr<logic::Board> board_;
};

// The move of a line "move e7e5" (or "move e7e8q"), or "" when the line is no move line.
std::string movedText(const std::optional<std::string>& line) {
    const std::string prefix = "move ";
    if (!line || !line->starts_with(prefix)) return "";
    std::string move = line->substr(prefix.size());
    return test::isCoordinateMove(move) ? move : "";
}

// A line of thinking output: it starts with the depth.
bool isThinkingLine(const std::string& line) {
    return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

// A session that has said "protover 2" and read both feature lines.
class XBoardSession {
public:
    explicit XBoardSession(const char* binary = KORVALEN_QUICK_BINARY) : program_(binary) {
        program_.send("xboard\nprotover 2\n");
        entered_ = program_.waitForLine("feature ping=1", ANSWER) == FEATURES_2;
    }
    bool entered() const { return entered_; }
    void send(const std::string& line) { program_.send(line + "\n"); }
    void sendAll(const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            send(line);
    }
    std::optional<std::string> next() { return program_.readLine(ANSWER); }
    // Sends a ping and returns every line written before its pong.
    std::vector<std::string> untilPong() {
        std::string pong = "pong " + std::to_string(++pings_);
        send("ping " + std::to_string(pings_));
        std::vector<std::string> lines;
        while (std::optional<std::string> line = next()) {
            if (*line == pong) return lines;
            lines.push_back(*line);
        }
        lines.push_back("<no " + pong + ">");
        return lines;
    }
    // The engine's move, which must be the next line, checked on the referee's board.
    bool engineMoves(Referee& referee) {
        std::optional<std::string> line = next();
        while (line && isThinkingLine(*line))
            line = next();
        std::string move = movedText(line);
        EXPECT_NE(move, "") << line.value_or("<nothing>");
        EXPECT_TRUE(referee.play(move)) << move << " in " << referee.fen();
        return !move.empty() && !::testing::Test::HasFailure();
    }
    // A few more moves each way: a position that the engine and the front end see differently
    // shows as a refused move or an illegal reply.
    void staysInStep(Referee& referee, int rounds) {
        for (int i = 0; i < rounds; ++i) {
            std::string reply = referee.anyMove();
            ASSERT_TRUE(referee.play(reply));
            send("usermove " + reply);
            if (!engineMoves(referee)) return;
        }
    }
    ProgramSession& program() { return program_; }

private:
    ProgramSession program_;
    bool entered_ = false;
    int pings_ = 0;
};

TEST(XBoard2, ProtoverIsAnsweredWithTheFeaturesAndDone) {
    test::ProgramResult r = test::runProgram(
        KORVALEN_QUICK_BINARY, "xboard\nprotover 2\naccepted ping\nrejected san\nquit\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    std::string opening = test::expectedBanner(r.out) + test::modePrompt + "\n";
    EXPECT_EQ(r.out, opening + FEATURES_1 + "\n" + OPTION_FEATURES + "\n" + NETWORK_COMMENT + "\n" +
                         FEATURES_2 + "\n");
}

TEST(XBoard2, ProtoverSwitchesWhereverItStandsOnALine) {
    // Tokens before it still go through the first version's table; the rest of its line is the
    // version number.
    test::ProgramResult r =
        test::runProgram(KORVALEN_QUICK_BINARY, "xboard\nzzz protover 2 zzz\nping 7\nquit\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    std::string opening = test::expectedBanner(r.out) + test::modePrompt + "\n";
    EXPECT_EQ(r.out, opening + FEATURES_1 + "\nError (unknown command): zzz\n" + OPTION_FEATURES +
                         "\n" + NETWORK_COMMENT + "\n" + FEATURES_2 + "\npong 7\n");
}

TEST(XBoard2, EndOfInputEndsTheSession) {
    for (const std::string input : {"protover 2", "protover 2\nnew\nusermove e2e4"}) {
        test::ProgramResult r = test::runProgram(KORVALEN_QUICK_BINARY, "xboard\n" + input);
        EXPECT_FALSE(r.timedOut) << input;
        EXPECT_EQ(r.exitCode, 0) << input;
        EXPECT_EQ(r.err, "") << input;
    }
}

// The lines Debian's xboard sends to make the engine play White, as measured.
TEST(XBoard2, MeasuredSequenceMakesTheEnginePlayWhite) {
    XBoardSession xboard(KORVALEN_BINARY);
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"new", "random", "level 40 0:20 0", "post", "hard", "force", "new", "random",
                    "level 40 0:20 0", "post", "hard", "force", "computer", "black", "time 2000",
                    "otim 2000", "white", "go"});
    Referee referee;
    ASSERT_TRUE(xboard.engineMoves(referee));
    xboard.staysInStep(referee, 3);
    EXPECT_EQ(xboard.program().errors(), "");
}

// The lines Debian's xboard sends to make the engine play Black, as measured.
TEST(XBoard2, MeasuredSequenceMakesTheEnginePlayBlack) {
    XBoardSession xboard(KORVALEN_BINARY);
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"new", "random", "level 40 0:20 0", "post", "hard", "force", "computer",
                    "time 2000", "otim 1883", "d2d4", "black", "go"});
    Referee referee;
    ASSERT_TRUE(referee.play("d2d4"));
    ASSERT_TRUE(xboard.engineMoves(referee));
    xboard.staysInStep(referee, 3);
    EXPECT_EQ(xboard.program().errors(), "");
}

TEST(XBoard2, ForceModeOnlyAppliesMovesUntilGo) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"new", "force", "usermove e2e4", "usermove e7e5", "usermove g1f3"});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
    xboard.send("go");
    Referee referee;
    for (const char* move : {"e2e4", "e7e5", "g1f3"})
        ASSERT_TRUE(referee.play(move));
    ASSERT_TRUE(xboard.engineMoves(referee));  // as Black, the side on move
    xboard.staysInStep(referee, 2);
}

TEST(XBoard2, PlayotherGivesTheEngineTheSideNotOnMove) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"new", "force", "usermove e2e4", "playother"});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});  // Black to move: not the engine
    Referee referee;
    ASSERT_TRUE(referee.play("e2e4"));
    xboard.staysInStep(referee, 2);  // the engine answers as White
}

TEST(XBoard2, NewGameEngineAnswersAsBlack) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"new", "usermove e2e4"});
    Referee referee;
    ASSERT_TRUE(referee.play("e2e4"));
    ASSERT_TRUE(xboard.engineMoves(referee));
    // "new" starts again from the initial position, the engine again Black.
    xboard.sendAll({"new", "usermove d2d4"});
    Referee again;
    ASSERT_TRUE(again.play("d2d4"));
    ASSERT_TRUE(xboard.engineMoves(again));
}

TEST(XBoard2, IllegalUserMovesAreRefusedAndChangeNothing) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.send("new");
    for (const char* move : {"e2e5", "e7e5", "e1g1", "a7a8q", "xyz", "e2e4e"})
        xboard.send(std::string("usermove ") + move);
    EXPECT_EQ(xboard.untilPong(),
              (std::vector<std::string>{"Illegal move: e2e5", "Illegal move: e7e5",
                                        "Illegal move: e1g1", "Illegal move: a7a8q",
                                        "Illegal move: xyz", "Illegal move: e2e4e"}));
    xboard.send("usermove e2e4");  // still the initial position
    Referee referee;
    ASSERT_TRUE(referee.play("e2e4"));
    ASSERT_TRUE(xboard.engineMoves(referee));
}

// The depth of every thinking line the engine writes before its move, which is played on the
// referee's board.
std::vector<int> thinkingDepths(XBoardSession& xboard, Referee& referee) {
    std::vector<int> depths;
    std::optional<std::string> line = xboard.next();
    for (; line && isThinkingLine(*line); line = xboard.next())
        depths.push_back(std::stoi(*line));
    const std::string move = movedText(line);
    EXPECT_TRUE(referee.play(move)) << line.value_or("<nothing>");
    return depths;
}

TEST(XBoard2, StrengthOptionsHoldTheEngineBackAndLetItGo) {
    XBoardSession xboard(KORVALEN_BINARY);
    ASSERT_TRUE(xboard.entered());
    const int elo = 1700;
    const int weakDepth = engine::strengthForElo(elo).maxDepth;
    xboard.sendAll({"new", "post", "st 1", "option UCI_LimitStrength=1",
                    "option UCI_Elo=" + std::to_string(elo), std::string("setboard ") + MIDDLEGAME,
                    "go"});
    Referee weak(MIDDLEGAME);
    const std::vector<int> held = thinkingDepths(xboard, weak);
    ASSERT_FALSE(held.empty());
    EXPECT_LE(*std::max_element(held.begin(), held.end()), weakDepth);
    // A weakened engine plays on in step with the front end.
    xboard.staysInStep(weak, 3);

    xboard.sendAll(
        {"option UCI_LimitStrength=0", "force", std::string("setboard ") + MIDDLEGAME, "go"});
    Referee full(MIDDLEGAME);
    const std::vector<int> free = thinkingDepths(xboard, full);
    ASSERT_FALSE(free.empty());
    EXPECT_GT(free.back(), weakDepth);
    EXPECT_EQ(xboard.program().errors(), "");
}

TEST(XBoard2, PongComesAfterTheMoveThatWasBeingThought) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.send("ping 41");
    EXPECT_EQ(xboard.next(), "pong 41");
    xboard.sendAll({"new", "usermove e2e4", "ping 42"});
    Referee referee;
    ASSERT_TRUE(referee.play("e2e4"));
    ASSERT_TRUE(xboard.engineMoves(referee));
    EXPECT_EQ(xboard.next(), "pong 42");
    // The same while the engine is surely still thinking.
    XBoardSession thinker(KORVALEN_BINARY);
    ASSERT_TRUE(thinker.entered());
    thinker.sendAll({"new", std::string("setboard ") + MIDDLEGAME, "st 1", "go", "ping 43"});
    Referee middlegame(MIDDLEGAME);
    ASSERT_TRUE(thinker.engineMoves(middlegame));
    EXPECT_EQ(thinker.next(), "pong 43");
}

TEST(XBoard2, SetboardTakesAGoodFenAndRefusesABadOne) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"new", "force", std::string("setboard ") + MATE_IN_ONE});
    // Malformed, or with the side not on move in check: the position stays.
    for (const char* fen :
         {"", "xyz", "8/8/8/8/8/8/8/8 w - - 0 1", "6k1/5ppp/8/8/8/8/8/R5K1 x - - 0 1",
          "R5k1/5ppp/8/8/8/8/8/6K1 w - - 0 1"})
        xboard.send(std::string("setboard ") + fen);
    std::vector<std::string> refusals(5, "tellusererror Illegal position");
    EXPECT_EQ(xboard.untilPong(), refusals);
    xboard.send("go");
    EXPECT_EQ(xboard.next(), "move a1a8");
    EXPECT_EQ(xboard.next(), "1-0 {White mates}");
}

TEST(XBoard2, ResultLineFollowsTheFrontEndsMoveThatEndsTheGame) {
    struct Case {
        const char* fen;
        const char* move;
        const char* result;
    };
    const Case cases[] = {
        {MATE_IN_ONE, "a1a8", "1-0 {White mates}"},
        {"k7/8/8/2Q5/8/8/8/7K w - - 0 1", "c5c7", "1/2-1/2 {Stalemate}"},
        {"6k1/8/8/8/8/8/6q1/7K w - - 0 1", "h1g2", "1/2-1/2 {Insufficient material}"},
    };
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    for (const Case& c : cases) {
        // Not in force mode: the engine, to move next, must not move in a game that is over.
        xboard.sendAll({"new", std::string("setboard ") + c.fen, "playother",
                        std::string("usermove ") + c.move});
        EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{c.result}) << c.fen;
    }
}

TEST(XBoard2, UndoTakesBackOneMoveAndRemoveTwo) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    // Each move played again is legal only when the take-back happened.
    xboard.sendAll({"new", "force", "usermove e2e4", "usermove e7e5", "undo", "usermove e7e5",
                    "usermove g1f3", "usermove b8c6", "remove", "usermove g1f3", "usermove b8c6"});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
    // More take-backs than moves leave the initial position.
    xboard.sendAll({"remove", "remove", "remove", "undo", "usermove e2e4"});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
    xboard.send("go");
    Referee referee;
    ASSERT_TRUE(referee.play("e2e4"));
    ASSERT_TRUE(xboard.engineMoves(referee));
}

TEST(XBoard2, FixedTimePerMoveIsKeptToWhateverTheClockSays) {
    // An hour for 40 moves would have the engine think far longer than a second here.
    XBoardSession xboard(KORVALEN_BINARY);
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll(
        {"new", "level 40 60 0", "time 360000", std::string("setboard ") + MIDDLEGAME, "st 1"});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
    auto start = std::chrono::steady_clock::now();
    xboard.send("go");
    Referee referee(MIDDLEGAME);
    ASSERT_TRUE(xboard.engineMoves(referee));
    // Generous: only a clock that ignored st would come near it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

bool isNumber(const std::string& text) {
    std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}

TEST(XBoard2, PostWritesOneLinePerIterationAndNopostNone) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"new", "force", std::string("setboard ") + MIDDLEGAME, "post", "sd 3", "go"});
    std::vector<std::string> lines = xboard.untilPong();
    ASSERT_EQ(lines.size(), 4u);  // depths 1 to 3, then the move
    for (int i = 0; i < 3; ++i) {
        // DEPTH SCORE TIME NODES SELDEPTH NPS, a tab, the PV
        const std::size_t tab = lines[i].find('\t');
        ASSERT_NE(tab, std::string::npos) << lines[i];
        std::vector<std::string> fields = wordsOf(lines[i].substr(0, tab));
        ASSERT_EQ(fields.size(), 6u) << lines[i];
        EXPECT_EQ(fields[0], std::to_string(i + 1)) << lines[i];
        for (const std::string& field : fields)
            EXPECT_TRUE(isNumber(field)) << lines[i];
        EXPECT_GE(std::stoi(fields[4]), i + 1) << "the selective depth";
        const std::vector<std::string> pv = wordsOf(lines[i].substr(tab + 1));
        ASSERT_FALSE(pv.empty()) << lines[i];
        for (const std::string& move : pv)
            EXPECT_TRUE(test::isCoordinateMove(move)) << lines[i];
    }
    EXPECT_EQ("move " + wordsOf(lines[2])[6], lines[3]);

    xboard.sendAll({"nopost", "force", std::string("setboard ") + MIDDLEGAME, "go"});
    lines = xboard.untilPong();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(movedText(lines[0]), "") << lines[0];
}

// The last line posted is that of the move played, also when the strength's nodes cut an
// iteration in the middle.
TEST(XBoard2, TheLastPostedLineIsThatOfTheMovePlayed) {
    const char* const positions[] = {
        MIDDLEGAME,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    };
    for (int elo : {1000, 1300, 1700, 2100}) {
        XBoardSession xboard(KORVALEN_BINARY);
        ASSERT_TRUE(xboard.entered());
        xboard.sendAll(
            {"option UCI_LimitStrength=1", "option UCI_Elo=" + std::to_string(elo), "post"});
        for (const char* fen : positions) {
            xboard.sendAll({"new", "force", std::string("setboard ") + fen, "st 10", "go"});
            const std::vector<std::string> lines = xboard.untilPong();
            ASSERT_GE(lines.size(), 2u) << elo << ": " << fen;
            const std::string& last = lines[lines.size() - 2];
            const std::size_t tab = last.find('\t');
            ASSERT_TRUE(isThinkingLine(last) && tab != std::string::npos) << elo << ": " << last;
            const std::vector<std::string> pv = wordsOf(last.substr(tab + 1));
            ASSERT_FALSE(pv.empty()) << last;
            EXPECT_EQ("move " + pv.front(), lines.back()) << elo << ": " << fen;
        }
    }
}

TEST(XBoard2, MateScoresArePostedAsHundredThousandAndTheMoves) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"new", "force", std::string("setboard ") + MATE_IN_ONE, "post", "sd 3", "go"});
    std::vector<std::string> lines = xboard.untilPong();
    ASSERT_EQ(lines.size(), 5u);  // depths 1 to 3, the move and the result
    std::vector<std::string> fields = wordsOf(lines[2]);
    ASSERT_GE(fields.size(), 7u) << lines[2];
    EXPECT_EQ(fields[0], "3") << lines[2];
    EXPECT_EQ(fields[1], "100001") << lines[2];  // mate in one
    EXPECT_EQ(fields[6], "a1a8") << lines[2];
    EXPECT_EQ(lines[3], "move a1a8");
    EXPECT_EQ(lines[4], "1-0 {White mates}");

    // The side that is mated whatever it does sees the negative score.
    XBoardSession deeper(KORVALEN_BINARY);
    ASSERT_TRUE(deeper.entered());
    deeper.sendAll(
        {"new", "force", "setboard 6k1/8/8/8/8/1r6/r7/6K1 w - - 0 1", "post", "sd 5", "go"});
    lines = deeper.untilPong();
    ASSERT_GE(lines.size(), 2u);
    fields = wordsOf(lines[lines.size() - 2]);  // the deepest iteration
    ASSERT_GE(fields.size(), 7u) << lines[lines.size() - 2];
    EXPECT_EQ(fields[0], "5");
    EXPECT_EQ(fields[1], "-100001");  // mated in one, after either king move
    EXPECT_TRUE(lines.back() == "move g1f1" || lines.back() == "move g1h1") << lines.back();
}

// Starts a long think (the clock allows minutes for this move) that only a command can end.
void startLongThink(XBoardSession& xboard, const std::string& fen = MIDDLEGAME) {
    xboard.sendAll({"new", "level 40 60 0", "time 360000", "force", "setboard " + fen});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
    xboard.send("go");
}

TEST(XBoard2, QuestionMarkMovesNow) {
    // Queens everywhere: the first iteration alone takes the engine many seconds.
    for (const char* fen : {MIDDLEGAME, QUEENS}) {
        XBoardSession xboard(KORVALEN_BINARY);
        ASSERT_TRUE(xboard.entered());
        startLongThink(xboard, fen);
        xboard.send("?");
        Referee referee(fen);
        EXPECT_TRUE(xboard.engineMoves(referee)) << fen;
    }
}

// Sixteen queens make a first iteration that alone would take minutes: "?", quit and the end
// of input end it at once, and "?" still plays a legal move.
TEST(XBoard2, EveryEndOfAThinkEndsEvenTheFirstIteration) {
    const std::string queens = "rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w - - 0 1";
    for (const char* end : {"?", "quit", ""}) {
        XBoardSession xboard(KORVALEN_BINARY);
        ASSERT_TRUE(xboard.entered());
        // The classic search where the program has more than one.
        xboard.sendAll({"option Search=classic", "new", "level 40 60 0", "time 360000", "force",
                        "setboard " + queens});
        EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
        xboard.send("go");
        if (*end != '\0') {
            xboard.send(end);
        } else {
            xboard.program().closeInput();
        }
        if (std::string(end) == "?") {
            Referee referee(queens);
            EXPECT_TRUE(xboard.engineMoves(referee));
        } else {
            EXPECT_EQ(xboard.program().wait(ANSWER), 0) << end;
        }
    }
}

// What the engine writes when it is told to move after the set-up: the answers to the set-up
// itself, then its thinking lines without their times, up to its move line.
std::vector<std::string> answersAfter(const std::vector<std::string>& setUp) {
    XBoardSession xboard(KORVALEN_BINARY);
    if (!xboard.entered()) return {"no features"};
    xboard.sendAll(setUp);
    std::vector<std::string> answers = xboard.untilPong();
    xboard.send("go");
    while (std::optional<std::string> line = xboard.next()) {
        if (!isThinkingLine(*line)) {
            answers.push_back(*line);
            break;
        }
        std::vector<std::string> fields = wordsOf(*line);
        // The speed and the centiseconds depend on the machine.
        if (isThinkingLine(*line) && fields.size() > 6) fields.erase(fields.begin() + 5);
        if (fields.size() > 2) fields.erase(fields.begin() + 2);
        std::string kept;
        for (const std::string& field : fields)
            kept += (kept.empty() ? "" : " ") + field;
        answers.push_back(kept);
    }
    return answers;
}

// A refused command changes nothing: the position, its history (a repetition that the search
// sees) and the clock (an empty one would cut the search short) give the same thinking and the
// same move as without it.
TEST(XBoard2, RefusedCommandsLeaveThePositionTheHistoryAndTheClock) {
    // Five plies take a fraction of a second with five minutes on the clock; an empty clock
    // would stop the search after three.
    const std::vector<std::string> setUp = {
        "new",           "post",          "sd 5",          "level 40 5 0",
        "time 30000",    "otim 30000",    "force",         std::string("setboard ") + MIDDLEGAME,
        "usermove f3g1", "usermove f6e8", "usermove g1f3", "usermove e8f6",
        "usermove f3g1",
    };
    const std::vector<std::string> refused = {
        "usermove e2e5", "usermove f6e8e", "setboard xyz", "setboard 8/8/8/8/8/8/8/8 w - - 0 1",
        "level 40 x 0",  "level -1 5 0",   "time abc",     "time",
        "st 0",          "sd 0",           "usermove",     "frobnicate",
    };
    std::vector<std::string> noisy = setUp;
    noisy.insert(noisy.end(), refused.begin(), refused.end());
    std::vector<std::string> expected = {
        "Illegal move: e2e5",
        "Illegal move: f6e8e",
        "tellusererror Illegal position",
        "tellusererror Illegal position",
        "Error (bad arguments): level 40 x 0",
        "Error (bad arguments): level -1 5 0",
        "Error (bad arguments): time abc",
        "Error (bad arguments): time",
        "Error (bad arguments): st 0",
        "Error (bad arguments): sd 0",
        "Illegal move: ",
        "Error (unknown command): frobnicate",
    };
    const std::vector<std::string> unrefused = answersAfter(setUp);
    ASSERT_GE(unrefused.size(), 3u);
    ASSERT_TRUE(unrefused.back().starts_with("move ")) << unrefused.back();
    expected.insert(expected.end(), unrefused.begin(), unrefused.end());
    EXPECT_EQ(answersAfter(noisy), expected);
}

TEST(XBoard2, QuitEndsTheProgramWhileThinking) {
    XBoardSession xboard(KORVALEN_BINARY);
    ASSERT_TRUE(xboard.entered());
    startLongThink(xboard);
    xboard.send("quit");
    EXPECT_EQ(xboard.program().wait(ANSWER), 0);
    for (const std::string& line : xboard.program().lines())
        EXPECT_EQ(movedText(line), "") << line;
    EXPECT_EQ(xboard.program().errors(), "");
}

TEST(XBoard2, ForceResultAndNewWhileThinkingDropTheMove) {
    struct Case {
        std::string command;
        std::string nextMove;  // legal only in the position the command leaves
        bool engineAnswers;
    };
    const Case cases[] = {
        {"force", "c4d5", false},
        {"result 1/2-1/2 {Draw}", "c4d5", false},
        {"new", "e2e4", true},
    };
    for (const Case& c : cases) {
        XBoardSession xboard(KORVALEN_BINARY);
        ASSERT_TRUE(xboard.entered());
        startLongThink(xboard);
        xboard.send(c.command);
        EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{}) << c.command;
        xboard.send("usermove " + c.nextMove);
        if (c.engineAnswers) {
            Referee referee;
            ASSERT_TRUE(referee.play(c.nextMove));
            EXPECT_TRUE(xboard.engineMoves(referee)) << c.command;
        } else {
            EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{}) << c.command;
        }
    }
}

// memory beyond the machine is held at half of its memory and told to the user, who then
// knows what the engine has; within it nothing is said.
TEST(XBoard2, MemoryBeyondTheMachineIsHeldAndTold) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"memory 9223372036854775807"});
    const std::vector<std::string> told = xboard.untilPong();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0],
              "telluser Hash value 9223372036854775807 held at 33554432: a number from 1 to "
              "33554432");
    EXPECT_TRUE(told[1].starts_with("telluser Hash: ") && told[1].ends_with(" MB")) << told[1];
    xboard.sendAll({"memory 32", "new", "memory 16"});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
}

TEST(XBoard2, CommandsWithNothingToDoAndUnknownOnes) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"random",
                    "hard",
                    "easy",
                    "computer",
                    "name Fairy-Max 5.0b",
                    "rating 2000 1800",
                    "ics -",
                    "option Hash=16",
                    "memory 64",
                    "cores 2",
                    "egtpath gaviota /tmp",
                    "draw",
                    "hint",
                    "bk",
                    "accepted ping",
                    "rejected san",
                    "?",
                    "",
                    "   ",
                    "post",
                    "nopost",
                    "otim 1000"});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
    xboard.sendAll({"frobnicate now", "variant suicide", "xboard", "protover 2", "Quit"});
    EXPECT_EQ(xboard.untilPong(),
              (std::vector<std::string>{
                  "Error (unknown command): frobnicate", "Error (unknown command): variant",
                  "Error (unknown command): xboard", "Error (unknown command): protover",
                  "Error (unknown command): Quit"}));
    xboard.sendAll({"level 40 x 0", "level 40", "st", "st -1", "sd zero", "time soon"});
    EXPECT_EQ(xboard.untilPong(),
              (std::vector<std::string>{
                  "Error (bad arguments): level 40 x 0", "Error (bad arguments): level 40",
                  "Error (bad arguments): st", "Error (bad arguments): st -1",
                  "Error (bad arguments): sd zero", "Error (bad arguments): time soon"}));
}

TEST(XBoard2, EgtpathNamesTheSyzygyTablesAndTheEngineUsesThem) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.send("egtpath syzygy " KORVALEN_SOURCE_DIR "/tests/data/syzygy");
    EXPECT_EQ(xboard.untilPong(),
              std::vector<std::string>{"telluser Found 35 tablebases (35 with DTZ)"});
    // Only c4 wins: the tables say so at once.
    xboard.sendAll({"new", "force", "setboard 8/8/8/4K3/8/8/2Pk4/8 w - - 0 1", "sd 2", "go"});
    EXPECT_EQ(xboard.next(), "move c2c4");
    xboard.untilPong();
    // A folder without tables: none found, and told so.
    xboard.send("egtpath syzygy /no/such/folder");
    EXPECT_EQ(xboard.untilPong(),
              std::vector<std::string>{"telluser Found 0 tablebases (0 with DTZ)"});
}

// An option the engine does not have, and a value an option refuses or holds within its
// range, are told to the user; input is written back with its control bytes escaped.
TEST(XBoard2, EveryRefusedOrHeldValueIsTold) {
    const std::string eloRange = "a number from " + std::to_string(engine::MIN_ELO) + " to " +
                                 std::to_string(engine::MAX_ELO);
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"option Nonsense=1", "option UCI_Elo=5000", "option UCI_Elo=abc",
                    "option Move Overhead=-5", "option UCI_LimitStrength=maybe", "cores 300",
                    "frob\x01\x1b[2J", "usermove e2e4\x7f"});
    EXPECT_EQ(xboard.untilPong(),
              (std::vector<std::string>{
                  "telluser no option named Nonsense",
                  "telluser UCI_Elo value 5000 held at " + std::to_string(engine::MAX_ELO) + ": " +
                      eloRange,
                  "telluser refused UCI_Elo value \"abc\": " + eloRange,
                  "telluser Move Overhead value -5 held at 0: a number from 0 to 5000",
                  "telluser refused UCI_LimitStrength value \"maybe\": true or false",
                  "telluser Threads value 300 held at 256: a number from 1 to 256",
                  "Error (unknown command): frob\\x01\\x1b[2J",
                  "Illegal move: e2e4\\x7f",
              }));
    // Values within the range say nothing.
    xboard.sendAll(
        {"option UCI_Elo=" + std::to_string(engine::MIN_ELO), "cores 2", "option Move Overhead=0"});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
}

TEST(XBoard2, TheBookFileOptionNamesTheBook) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    // No book there: the engine thinks, and says so.
    xboard.sendAll({"new", "post", "option BookFile=/no/such/book", "usermove e2e4"});
    std::optional<std::string> line = xboard.next();
    EXPECT_TRUE(line && isThinkingLine(*line)) << line.value_or("<nothing>");
    xboard.untilPong();
    // The repository's book answers e2e4 at once.
    xboard.sendAll(
        {"new", "post", "option BookFile=" KORVALEN_SOURCE_DIR "/data/book", "usermove e2e4"});
    EXPECT_EQ(xboard.next(), "move c7c5");
}

TEST(XBoard2, TheSearchOptionChoosesBetweenTheFullAndTheClassicSearch) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    // The full search posts from depth 1 on, the classic one from depth 2.
    for (const auto& [choice, FIRST_DEPTH] : std::vector<std::pair<std::string, std::string>>{
             {"", "1"}, {"classic", "2"}, {"full", "1"}}) {
        if (!choice.empty()) xboard.sendAll({"option Search=" + choice});
        xboard.sendAll(
            {"new", "force", std::string("setboard ") + MIDDLEGAME, "post", "sd 3", "go"});
        std::vector<std::string> lines = xboard.untilPong();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(wordsOf(lines[0])[0], FIRST_DEPTH) << choice << ": " << lines[0];
    }
}

TEST(XBoard2, CoresSetsTheThreadsThatSearch) {
    XBoardSession xboard(KORVALEN_BINARY);
    ASSERT_TRUE(xboard.entered());
    // A mate in two, found with four threads as with one.
    for (const char* cores : {"cores 4", "cores 1"}) {
        xboard.sendAll(
            {cores, "new", "force", "setboard kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", "sd 8", "go"});
        EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{"move a1a6"}) << cores;
    }
    xboard.sendAll({"cores many"});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{"Error (bad arguments): cores many"});
}

// The same position with the other side on move (and no en-passant square).
std::string otherSideOnMove(const std::string& fen) {
    std::vector<std::string> fields = wordsOf(fen);
    return fields[0] + (fields[1] == "w" ? " b " : " w ") + fields[2] + " - " + fields[4] + " " +
           fields[5];
}

TEST(XBoard2, WhiteAndBlackSetTheSideOnMoveWithoutANewGame) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    // After 1. e4 e5 "black" gives Black the move in the same position, the engine White.
    xboard.sendAll({"new", "force", "usermove e2e4", "usermove e7e5", "black"});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
    Referee afterE5;
    ASSERT_TRUE(afterE5.play("e2e4"));
    ASSERT_TRUE(afterE5.play("e7e5"));
    Referee referee(otherSideOnMove(afterE5.fen()));
    ASSERT_TRUE(referee.play("d7d5"));
    xboard.send("usermove d7d5");
    ASSERT_TRUE(xboard.engineMoves(referee));
    // After 1. e4 "white" gives White the move again, the engine Black.
    xboard.sendAll({"force", "new", "force", "usermove e2e4", "white"});
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
    Referee afterE4;
    ASSERT_TRUE(afterE4.play("e2e4"));
    Referee turned(otherSideOnMove(afterE4.fen()));
    xboard.staysInStep(turned, 2);
}

TEST(XBoard2, APolyglotBookAnswersAndBookRandomIsAnOption) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    // After 1. a3 the heaviest answer is d7d5; our own book does not hold the position.
    xboard.sendAll({"option BookFile=" + test::POLYGLOT_SLICE, "new", "post", "usermove a2a3"});
    EXPECT_EQ(xboard.next(), "move d7d5");
    // At random the answer is still a book move: it comes without thinking lines.
    xboard.sendAll({"option BookRandom=1", "new", "post", "usermove a2a3"});
    Referee referee;
    ASSERT_TRUE(referee.play("a2a3"));
    std::optional<std::string> line = xboard.next();
    EXPECT_TRUE(line && referee.play(movedText(line))) << line.value_or("<nothing>");
}

TEST(XBoard2, ADamagedBookIsToldToTheUserOnce) {
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    test::PolyglotWriter book;
    book.add({}, "e2e4", 1);
    const std::string damaged = folder / "damaged.bin";
    book.write(damaged, "cut");
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"option BookFile=" + damaged, "new"});
    EXPECT_EQ(xboard.untilPong(),
              std::vector<std::string>{"telluser " + damaged +
                                       " is not a Polyglot book: its length is not a multiple of "
                                       "16; the engine searches instead"});
    xboard.send("usermove e2e4");
    Referee referee;
    ASSERT_TRUE(referee.play("e2e4"));
    EXPECT_TRUE(xboard.engineMoves(referee));
}

TEST(XBoard2, ANetworkFileIsToldByItsNameOrRefusedWithTheReason) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    const std::string loaded =
        "network " + test::FIXTURE_NETWORK_NAME + " (" + test::FIXTURE_NETWORK + ")";
    xboard.sendAll({"option EvalFile=" + test::FIXTURE_NETWORK,
                    "option EvalFile=/no/such/network.nnue", "new"});
    EXPECT_EQ(xboard.untilPong(),
              (std::vector<std::string>{"telluser " + loaded,
                                        "telluser the network /no/such/network.nnue cannot be "
                                        "read; the engine keeps its " +
                                            loaded}));
    xboard.send("usermove e2e4");
    Referee referee;
    ASSERT_TRUE(referee.play("e2e4"));
    EXPECT_TRUE(xboard.engineMoves(referee));
}

// The analysis lines of one position: the quick program's search ends at three plies, so each
// run of the analysis writes its iterations up to the third and then waits.
std::vector<std::string> analysisLines(XBoardSession& xboard) {
    std::vector<std::string> lines;
    while (std::optional<std::string> line = xboard.next()) {
        lines.push_back(*line);
        if (line->starts_with("3 ")) break;
    }
    return lines;
}

// The moves of a thinking line "DEPTH SCORE TIME NODES SELDEPTH NPS<tab>PV...".
std::vector<std::string> pvOf(const std::string& line) {
    const std::size_t tab = line.find('\t');
    return tab == std::string::npos ? std::vector<std::string>{} : wordsOf(line.substr(tab + 1));
}

std::string firstPvMove(const std::string& line) {
    const std::vector<std::string> pv = pvOf(line);
    return pv.empty() ? "" : pv.front();
}

// Each line is a thinking line whose first move is legal in the referee's position.
void expectAnalysisOf(const std::vector<std::string>& lines, const Referee& referee,
                      const std::string& what) {
    ASSERT_FALSE(lines.empty()) << what;
    ASSERT_TRUE(lines.back().starts_with("3 ")) << what << ": " << lines.back();
    for (const std::string& line : lines)
        EXPECT_TRUE(Referee(referee.fen()).play(firstPvMove(line))) << what << ": " << line;
}

TEST(XBoard2, AnalysisFollowsThePositionAndNeverMoves) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    // Not even post: analysis writes its lines anyway, and from the book's position it searches.
    xboard.sendAll({"new", "analyze"});
    Referee start;
    expectAnalysisOf(analysisLines(xboard), start, "start");
    Referee afterE4;
    ASSERT_TRUE(afterE4.play("e2e4"));
    Referee mate(MATE_IN_ONE);
    const struct {
        std::string command;
        const Referee* position;  // the one analysed afterwards
        const char* refusal;      // the line before the analysis, if any
    } steps[] = {
        {"usermove e2e4", &afterE4, nullptr},
        {"undo", &start, nullptr},
        {"e2e4", &afterE4, nullptr},  // a bare move
        {"usermove e7e4", &afterE4, "Illegal move: e7e4"},
        {std::string("setboard ") + MATE_IN_ONE, &mate, nullptr},
        {"new", &start, nullptr},
    };
    for (const auto& step : steps) {
        xboard.send(step.command);
        std::vector<std::string> lines = analysisLines(xboard);
        if (step.refusal != nullptr) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), step.refusal);
            lines.erase(lines.begin());
        }
        expectAnalysisOf(lines, *step.position, step.command);
        // The mate in one is seen at the third ply.
        if (step.position == &mate && !lines.empty()) {
            EXPECT_EQ(wordsOf(lines.back())[1], "100001") << lines.back();
        }
    }
    xboard.send("exit");
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
    for (const std::string& line : xboard.program().lines())
        EXPECT_EQ(movedText(line), "") << line;
    // Out of analysis the engine plays again when told to.
    xboard.send("go");
    ASSERT_TRUE(xboard.engineMoves(start));
}

TEST(XBoard2, AnalysisAnswersStatusHintPingAndQuit) {
    XBoardSession xboard(KORVALEN_BINARY);
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"new", "force", std::string("setboard ") + MIDDLEGAME, "analyze"});
    std::optional<std::string> line = xboard.next();
    ASSERT_TRUE(line && isThinkingLine(*line)) << line.value_or("<nothing>");
    std::string lastLine = *line;

    // stat01: TIME NODES DEPTH MOVESLEFT TOTALMOVES
    xboard.send(".");
    while ((line = xboard.next()) && isThinkingLine(*line))
        lastLine = *line;
    ASSERT_TRUE(line);
    std::vector<std::string> fields = wordsOf(*line);
    ASSERT_EQ(fields.size(), 6u) << *line;
    EXPECT_EQ(fields[0], "stat01:");
    for (std::size_t f = 1; f < fields.size(); ++f)
        EXPECT_TRUE(isNumber(fields[f])) << *line;
    EXPECT_GE(std::stoi(fields[3]), 2) << *line;
    EXPECT_LE(std::stoi(fields[4]), std::stoi(fields[5])) << *line;
    logic::MoveList moves;
    std::string error;
    std::unique_ptr<logic::Board> board(
        logic::Board::fromFen(MIDDLEGAME, nullptr, nullptr, &error));
    ASSERT_TRUE(board);
    board->generateLegalMoves(moves, false);
    EXPECT_EQ(fields[5], std::to_string(moves.size()));
    for (logic::Move* move : moves)
        delete move;

    // The hint is the first move of the latest line.
    xboard.send("hint");
    while ((line = xboard.next()) && isThinkingLine(*line))
        lastLine = *line;
    EXPECT_EQ(line, "Hint: " + firstPvMove(lastLine));

    xboard.send("ping 5");
    while ((line = xboard.next()) && isThinkingLine(*line)) {
    }
    EXPECT_EQ(line, "pong 5");
    xboard.send("quit");
    EXPECT_EQ(xboard.program().wait(ANSWER), 0);
    for (const std::string& written : xboard.program().lines())
        EXPECT_EQ(movedText(written), "") << written;
    EXPECT_EQ(xboard.program().errors(), "");
}

std::vector<std::string> withoutThinking(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept),
                 [](const std::string& line) { return !isThinkingLine(line); });
    return kept;
}

// The engine's move after the thinking lines before it.
struct Answer {
    std::vector<std::string> thinking;
    std::string move;
};

Answer answerOf(XBoardSession& xboard) {
    Answer answer;
    std::optional<std::string> line = xboard.next();
    for (; line && isThinkingLine(*line); line = xboard.next())
        answer.thinking.push_back(*line);
    answer.move = movedText(line);
    EXPECT_NE(answer.move, "") << line.value_or("<nothing>");
    return answer;
}

// The engine, White under hard and post, plays its move in the middlegame and ponders on the
// reply that its line expects.
struct Pondering {
    std::string move;
    std::string reply;  // empty when the line had no second move
};

Pondering startPondering(XBoardSession& xboard, const std::vector<std::string>& clock) {
    xboard.send("new");
    xboard.sendAll(clock);
    xboard.sendAll({"hard", "post", "force", std::string("setboard ") + MIDDLEGAME, "go"});
    Answer first = answerOf(xboard);
    EXPECT_FALSE(first.thinking.empty());
    if (first.thinking.empty()) return {first.move, ""};
    std::vector<std::string> pv = pvOf(first.thinking.back());
    EXPECT_TRUE(!pv.empty() && pv[0] == first.move) << first.thinking.back();
    return {first.move, pv.size() > 1 ? pv[1] : ""};
}

// The test program's ponder search ends at its third iteration: the move of that line.
std::string pondersToTheEnd(XBoardSession& xboard) {
    std::optional<std::string> line = xboard.next();
    for (; line && isThinkingLine(*line) && !line->starts_with("3 "); line = xboard.next()) {
    }
    EXPECT_TRUE(line && line->starts_with("3 ")) << line.value_or("<nothing>");
    std::vector<std::string> pv = pvOf(line.value_or(""));
    return pv.empty() ? "" : pv[0];
}

TEST(XBoard2, UnderHardAHitPlaysTheMoveOfThePonderSearch) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    Pondering pondering = startPondering(xboard, {});
    ASSERT_NE(pondering.reply, "");
    const std::string found = pondersToTheEnd(xboard);
    xboard.send("usermove " + pondering.reply);
    // At once, without a search of its own.
    EXPECT_EQ(xboard.next(), "move " + found);
    Referee referee(MIDDLEGAME);
    for (const std::string& move : {pondering.move, pondering.reply, found})
        EXPECT_TRUE(referee.play(move)) << move << " in " << referee.fen();
    xboard.staysInStep(referee, 2);
}

TEST(XBoard2, UnderHardAMissTakesThePonderMoveBackAndSearchesTheMovePlayed) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    Pondering pondering = startPondering(xboard, {});
    ASSERT_NE(pondering.reply, "");
    pondersToTheEnd(xboard);
    Referee referee(MIDDLEGAME);
    ASSERT_TRUE(referee.play(pondering.move));
    const std::string other = referee.otherMove(pondering.reply);
    ASSERT_TRUE(referee.play(other));
    xboard.send("usermove " + other);
    Answer answer = answerOf(xboard);
    EXPECT_FALSE(answer.thinking.empty()) << "a search of the move played";
    EXPECT_TRUE(referee.play(answer.move)) << answer.move << " in " << referee.fen();
    xboard.staysInStep(referee, 2);
}

// While the ponder search runs, the opponent's clock time is its own: after the hit the engine
// thinks under the budget of its move, counted from the hit, and answers by itself.
TEST(XBoard2, AHitWhileThePonderSearchRunsGoesOnUnderTheEnginesClock) {
    XBoardSession xboard(KORVALEN_BINARY);
    ASSERT_TRUE(xboard.entered());
    Pondering pondering = startPondering(xboard, {"level 40 0:30 0", "time 3000", "otim 3000"});
    ASSERT_NE(pondering.reply, "");
    // Ping is answered at once while pondering.
    EXPECT_EQ(withoutThinking(xboard.untilPong()), std::vector<std::string>{});
    xboard.sendAll({"time 2950", "otim 2900", "usermove " + pondering.reply});
    Answer answer = answerOf(xboard);
    Referee referee(MIDDLEGAME);
    for (const std::string& move : {pondering.move, pondering.reply, answer.move})
        EXPECT_TRUE(referee.play(move)) << move << " in " << referee.fen();
    EXPECT_EQ(xboard.program().errors(), "");
}

TEST(XBoard2, CommandsWhilePonderingEndItWithoutAMove) {
    const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    // What the engine's position is after the command: the one before the expected reply, the
    // middlegame again, or another game.
    enum class Then { Pondered, Middlegame, StartAfterE4, Exit };
    struct Case {
        std::string command;
        Then then;
    };
    const Case cases[] = {
        {"force", Then::Pondered},   {"result 1/2-1/2 {Draw}", Then::Pondered},
        {"new", Then::StartAfterE4}, {std::string("setboard ") + AFTER_E4, Then::StartAfterE4},
        {"undo", Then::Middlegame},  {"remove", Then::Middlegame},
        {"quit", Then::Exit},
    };
    for (const Case& c : cases) {
        XBoardSession xboard(KORVALEN_BINARY);
        ASSERT_TRUE(xboard.entered());
        Pondering pondering = startPondering(xboard, {"sd 4"});
        ASSERT_NE(pondering.reply, "") << c.command;
        xboard.send(c.command);
        if (c.then == Then::Exit) {
            EXPECT_EQ(xboard.program().wait(ANSWER), 0);
            EXPECT_EQ(withoutThinking(xboard.program().lines()).back(), "move " + pondering.move);
            continue;
        }
        EXPECT_EQ(withoutThinking(xboard.untilPong()), std::vector<std::string>{}) << c.command;
        // A move legal only in the position the command leaves; after new and setboard the
        // engine, Black and White, answers it, in the others it is not its turn or its game.
        switch (c.then) {
            case Then::Pondered:
                xboard.send("usermove " + pondering.reply);
                break;
            case Then::Middlegame:
                xboard.send("usermove " + pondering.move);
                break;
            default:
                xboard.send(c.command == "new" ? "usermove e2e4" : "usermove e7e5");
                Referee referee;
                ASSERT_TRUE(referee.play("e2e4"));
                if (c.command != "new") {
                    ASSERT_TRUE(referee.play("e7e5"));
                }
                EXPECT_TRUE(xboard.engineMoves(referee)) << c.command;
                continue;
        }
        EXPECT_EQ(withoutThinking(xboard.untilPong()), std::vector<std::string>{}) << c.command;
    }
}

TEST(XBoard2, EasyEndsPonderingAndTheEngineThinksOnlyOnItsOwnTime) {
    XBoardSession xboard(KORVALEN_BINARY);
    ASSERT_TRUE(xboard.entered());
    Pondering pondering = startPondering(xboard, {"sd 4"});
    ASSERT_NE(pondering.reply, "");
    xboard.send("easy");
    EXPECT_EQ(withoutThinking(xboard.untilPong()), std::vector<std::string>{});
    Referee referee(MIDDLEGAME);
    ASSERT_TRUE(referee.play(pondering.move));
    ASSERT_TRUE(referee.play(pondering.reply));
    xboard.send("usermove " + pondering.reply);
    ASSERT_TRUE(xboard.engineMoves(referee));
    // A ponder search would post its first lines at once.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{});
}

// The thinking lines of a search of the middlegame to three plies, without the time and the
// speed, which vary.
std::vector<std::string> searchLines(XBoardSession& xboard) {
    xboard.sendAll({"force", std::string("setboard ") + MIDDLEGAME, "go"});
    Answer answer = answerOf(xboard);
    std::vector<std::string> lines;
    for (const std::string& line : answer.thinking) {
        std::vector<std::string> fields = wordsOf(line);
        std::string kept;
        for (std::size_t i = 0; i < fields.size(); ++i)
            kept += (i == 2 || i == 5 ? std::string("-") : fields[i]) + " ";
        lines.push_back(kept);
    }
    return lines;
}

TEST(XBoard2, TheClearHashButtonEmptiesTheTable) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    xboard.sendAll({"new", "post"});
    const std::vector<std::string> fresh = searchLines(xboard);
    ASSERT_NE(searchLines(xboard), fresh) << "the table is in use";
    xboard.send("option Clear Hash");
    EXPECT_EQ(withoutThinking(xboard.untilPong()), std::vector<std::string>{});
    EXPECT_EQ(searchLines(xboard), fresh);
}

}  // namespace
}  // namespace korvalen
