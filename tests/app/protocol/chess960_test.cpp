// Fischer random chess under both protocols, through the real program: castling read in every
// notation (the king taking its rook under UCI_Chess960; O-O, O-O-O, the king's move and the
// king taking its rook under XBoard's fischerandom), king and rook side by side, the rook on
// the king's destination, a king that stays; refusals of castling that is blocked, crosses an
// attacked square or leaves the king to a rook it shielded; Shredder-FEN and X-FEN fields; the
// engine's own castling in each notation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/protocol/castling_notation.h"
#include "logic/board.h"
#include "logic/move.h"
#include "support/program.h"

namespace korvalen {
namespace {

using test::ANSWER;
using test::ProgramSession;

// The model's board of a Fischer random FEN.
std::unique_ptr<logic::Board> boardOf(const std::string& fen) {
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error, true));
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a result. A FEN
    // that does not read therefore gives a null board, which the caller has to check.
    EXPECT_TRUE(board) << fen << ": " << error;
    return board;
}

// A UCI session with UCI_Chess960 on.
class UciSession {
public:
    // A constructor cannot use ASSERT either, so the outcome is kept in entered_ and each test
    // asserts it first. Waiting for uciok also consumes the list of options, which would otherwise
    // turn up in the first untilReady.
    UciSession() : program_(KORVALEN_QUICK_BINARY) {
        program_.send("uci\nsetoption name UCI_Chess960 value true\n");
        program_.send("setoption name OwnBook value false\n");
        entered_ = program_.waitForLine("uciok", ANSWER).has_value();
    }
    bool entered() const { return entered_; }
    void send(const std::string& line) { program_.send(line + "\n"); }
    // Every line up to readyok.
    std::vector<std::string> untilReady() {
        // The engine answers isready after the commands sent before it, so the lines collected
        // here are what those commands wrote. An empty list means that they were accepted without
        // complaint.
        send("isready");
        std::vector<std::string> lines;
        while (std::optional<std::string> line = program_.readLine(ANSWER)) {
            if (*line == "readyok") return lines;
            lines.push_back(*line);
        }
        // When the engine falls silent or ends, the marker makes the list differ from any expected
        // one, so a lost answer cannot pass as an empty one.
        lines.push_back("<no readyok>");
        return lines;
    }
    // The moves of go perft 1 in the position set up, sorted.
    std::vector<std::string> perftMoves() {
        send("go perft 1");
        std::vector<std::string> moves;
        while (std::optional<std::string> line = program_.readLine(ANSWER)) {
            // This test has to come before the search for a colon, since the closing line "Nodes
            // searched: 20" has one as well and would be taken for a move.
            if (line->starts_with("Nodes searched")) break;
            const std::size_t colon = line->find(':');
            // A perft line has the form "e2e4: 1"; the text before the colon is the move.
            if (colon != std::string::npos) moves.push_back(line->substr(0, colon));
        }
        std::sort(moves.begin(), moves.end());
        return moves;
    }
    ProgramSession& program() { return program_; }

private:
    ProgramSession program_;
    bool entered_ = false;
};

// The legal moves of a position in the model's text, sorted.
std::vector<std::string> legalMoves(const std::string& fen) {
    std::unique_ptr<logic::Board> board = boardOf(fen);
    std::vector<std::string> texts;
    // The failure is already recorded by boardOf; the empty list only avoids using a null board.
    if (!board) return texts;
    logic::MoveList moves;
    board->generateLegalMoves(moves, true);
    for (logic::Move* move : moves) {
        texts.push_back(move->toProtocolString());
        // The list holds plain pointers that the caller owns, so each move is freed once its text
        // is taken.
        delete move;
    }
    // Both sides of the comparison are sorted, because the engine and the model may generate moves
    // in different orders.
    std::sort(texts.begin(), texts.end());
    return texts;
}

// One row for the UCI test: the start, one or two castling moves separated by a space, and the
// position expected after them. The text in what only names the row in a failure message.
struct Castling {
    const char* what;
    const char* fen;
    const char* moves;  // under UCI_Chess960
    const char* after;  // the position the moves reach
};

// Each castling is written as the king's square and its own rook's square, but the king ends on
// the c- or g-file and the rook on the d- or f-file. In the second row b1h1 puts the king on g1
// and the rook on f1, and b8a8 puts Black's on c8 and d8. In the row of the king that stays, g1h1
// moves only the rook, from h1 to f1.
const Castling UCI_CASTLING[] = {
    {"long, king and rook side by side", "rk5r/pppppppp/8/8/8/8/1PPPPPPP/RK5R w HAha - 0 1", "b1a1",
     "rk5r/pppppppp/8/8/8/8/1PPPPPPP/2KR3R b ha - 1 1"},
    {"short across the board, in X-FEN", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq - 0 1",
     "b1h1 b8a8", "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - - 2 2"},
    {"short onto the rook's square", "1r1k2r1/pppppppp/8/8/8/8/PPPPPPPP/1R1K2R1 w GBgb - 0 1",
     "d1g1 d8b8", "2kr2r1/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 w - - 2 2"},
    {"a king that stays", "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", "g1h1 g8h8",
     "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w Aa - 2 2"},
    {"standard chess as the king taking its rook",
     "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1a1 e8h8",
     "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR3R w - - 2 2"},
};

TEST(Chess960Uci, CastlingAsTheKingTakingItsRookReachesThePosition) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    for (const Castling& c : UCI_CASTLING) {
        uci.send(std::string("position fen ") + c.fen + " moves " + c.moves);
        EXPECT_EQ(uci.untilReady(), std::vector<std::string>{}) << c.what;
        // The engine's position is compared through its legal moves, with the model's board of the
        // expected FEN as the reference. In the first row Black can still castle on both wings, so
        // the castling rights and their notation are compared too.
        EXPECT_EQ(uci.perftMoves(), legalMoves(c.after)) << c.what;
    }
}

struct Refusal {
    const char* what;
    const char* fen;
    const char* move;
};

// In the second row the bishop on c3 attacks e1, which the king would cross on its way from c1 to
// g1. In the third the king would stay on c1 while its rook leaves b1 for d1, which opens the
// first rank to the rook on a1. In the fifth the knight on a3 gives check to b1.
const Refusal UCI_REFUSALS[] = {
    {"a bishop between king and rook", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK3B1R w HAha - 0 1",
     "b1h1"},
    {"the king crosses an attacked square", "3k3r/8/8/8/8/2b5/8/rRK4R w HB - 0 1", "c1h1"},
    {"the rook shielded its king", "3k4/8/8/8/8/8/8/rRK4R w HB - 0 1", "c1b1"},
    {"no right on that wing", "rk5r/pppppppp/8/8/8/8/1PPPPPPP/RK5R w H - 0 1", "b1a1"},
    {"in check", "rk5r/pppppppp/8/8/8/n7/1PPPPPPP/RK5R w HAha - 0 1", "b1h1"},
    // b1h1 alone castles here; more is no move text.
    {"letters after the squares", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", "b1h1zz"},
    {"a promotion letter", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", "b1h1q"},
};

TEST(Chess960Uci, IllegalCastlingIsRefusedAndThePositionKept) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    for (const Refusal& refusal : UCI_REFUSALS) {
        // Going back to the initial position before each row gives the refusal a known position to
        // fall back on.
        uci.send("position startpos");
        uci.send(std::string("position fen ") + refusal.fen + " moves " + refusal.move);
        EXPECT_EQ(uci.untilReady(),
                  std::vector<std::string>{std::string("info string illegal move ") + refusal.move +
                                           " (move 1 of the list); position unchanged"})
            << refusal.what;
        // The initial position has 20 legal moves, 16 by pawns and 4 by knights, so this count
        // shows that the refused FEN was not left on the board.
        EXPECT_EQ(uci.perftMoves().size(), 20u) << refusal.what;
    }
}

// The same FEN is sent twice, before and after the option is set, so the option alone accounts for
// the different answers.
TEST(Chess960Uci, ShredderFieldsNeedTheOption) {
    ProgramSession program(KORVALEN_QUICK_BINARY);
    program.send("uci\nposition fen rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1\n");
    std::optional<std::string> line = program.waitForLine("info string bad FEN", ANSWER);
    EXPECT_EQ(line.value_or(""),
              "info string bad FEN \"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1\" "
              "(invalid FEN: unknown castling right 'H'); position unchanged");
    program.send("setoption name UCI_Chess960 value true\n");
    program.send("position fen rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1\nisready\n");
    // readLine takes the very next line, so a complaint about the FEN would arrive here in place
    // of readyok.
    EXPECT_EQ(program.readLine(ANSWER).value_or(""), "readyok");
    program.send("quit\n");
}

// Castling mates at once in both positions; the rook could not get there by itself.
struct OwnCastling {
    const char* fen;
    const char* uci;
    const char* xboard;
};

// In the first position the king stays on g1 and the rook lands on f1 with check along the f-file;
// f6 and f8 are covered by the rook and Black's own men fill the other squares of escape. The king
// on g1 bars the rook's ordinary way there. The second position does the same on the d-file.
const OwnCastling MATES_BY_CASTLING[] = {
    {"4r1r1/4pkp1/4p1p1/8/8/8/8/6KR w H - 0 1", "g1h1", "O-O"},
    {"2r1r3/2pkp3/2p1p3/8/8/8/8/1RK5 w B - 0 1", "c1b1", "O-O-O"},
};

TEST(Chess960Uci, TheEngineCastlesAsTheKingTakingItsRook) {
    UciSession uci;
    ASSERT_TRUE(uci.entered());
    for (const OwnCastling& mate : MATES_BY_CASTLING) {
        uci.send(std::string("position fen ") + mate.fen);
        uci.send("go depth 2");
        std::optional<std::string> best = uci.program().waitForLine("bestmove", ANSWER);
        EXPECT_EQ(best.value_or(""), std::string("bestmove ") + mate.uci) << mate.fen;
        // The last line before it shows the same move first in its PV.
        const std::vector<std::string>& lines = uci.program().lines();
        // The index below counts back from the end of an unsigned size, so there must be at least
        // two lines.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_NE(lines[lines.size() - 2].find(std::string(" pv ") + mate.uci), std::string::npos)
            << lines[lines.size() - 2];
    }
}

// An XBoard session in Fischer random chess, force mode.
class XBoardSession {
public:
    XBoardSession() : program_(KORVALEN_QUICK_BINARY) {
        program_.send("xboard\nprotover 2\n");
        entered_ = program_.waitForLine("feature ping=1", ANSWER).has_value();
    }
    bool entered() const { return entered_; }
    void send(const std::string& line) { program_.send(line + "\n"); }
    // The order matters: new returns to standard chess, so the variant has to follow it, and
    // setboard needs the variant to read Shredder-FEN fields. Force keeps the engine from
    // answering a usermove by itself.
    void setUp(const std::string& fen) {
        send("new");
        send("variant fischerandom");
        send("force");
        send("setboard " + fen);
    }
    std::vector<std::string> untilPong() {
        // Each ping has its own number, so a late pong to an earlier one is not mistaken for the
        // end of this answer.
        const std::string pong = "pong " + std::to_string(++pings_);
        send("ping " + std::to_string(pings_));
        std::vector<std::string> lines;
        while (std::optional<std::string> line = program_.readLine(ANSWER)) {
            if (*line == pong) return lines;
            lines.push_back(*line);
        }
        lines.push_back("<no " + pong + ">");
        return lines;
    }
    // The engine's move after go, skipping its thinking.
    std::string engineMove() {
        // go also takes the engine out of force mode, so a caller that wants to enter more moves
        // must send force again or call setUp.
        send("go");
        std::optional<std::string> line = program_.waitForLine("move ", ANSWER);
        return line ? line->substr(5) : "<no move>";
    }

private:
    ProgramSession program_;
    bool entered_ = false;
    int pings_ = 0;
};

// A row for the XBoard tests, with a single move in any of the notations. The refusals leave after
// empty, since they check only the engine's answer.
struct XBoardCastling {
    const char* what;
    const char* fen;
    const char* move;
    const char* after;
};

// In the row with g1g1 the king starts on its destination, so its move names the same square twice
// and only the rook goes from h1 to f1. In the X-FEN row, K means the outermost rook on the king's
// right, which is the one on e1, because h1 holds a queen.
const XBoardCastling XBOARD_CASTLING[] = {
    {"O-O-O, king and rook side by side", "rk5r/pppppppp/8/8/8/8/1PPPPPPP/RK5R w HAha - 0 1",
     "O-O-O", "rk5r/pppppppp/8/8/8/8/1PPPPPPP/2KR3R b ha - 1 1"},
    {"O-O onto the rook's square", "1r1k2r1/pppppppp/8/8/8/8/PPPPPPPP/1R1K2R1 w GBgb - 0 1", "O-O",
     "1r1k2r1/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 b gb - 1 1"},
    {"the king's move to the c-file", "rk5r/pppppppp/8/8/8/8/1PPPPPPP/RK5R w HAha - 0 1", "b1c1",
     "rk5r/pppppppp/8/8/8/8/1PPPPPPP/2KR3R b ha - 1 1"},
    {"the king's move to g1, a king that stays", "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1",
     "g1g1", "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b ha - 1 1"},
    {"the king taking its rook", "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", "g1a1",
     "r5kr/pppppppp/8/8/8/8/PPPPPPPP/2KR2R1 b ha - 1 1"},
    {"O-O in X-FEN", "r1k1r2q/p1ppp1pp/8/8/8/8/P1PPP1PP/R1K1R2Q w KQkq - 0 1", "O-O",
     "r1k1r2q/p1ppp1pp/8/8/8/8/P1PPP1PP/R4RKQ b kq - 1 1"},
};

// Each castling is followed by the position's own FEN: a setboard of the expected position and
// the engine's legal reply in both show that they agree.
TEST(Chess960XBoard, CastlingInEveryNotationReachesThePosition) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    for (const XBoardCastling& c : XBOARD_CASTLING) {
        xboard.setUp(c.fen);
        xboard.send(std::string("usermove ") + c.move);
        // No line before the pong means that the castling was not answered with "Illegal move".
        EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{}) << c.what;
        // Depth 1 is enough, because only the legality of the reply matters, not its quality.
        xboard.send("sd 1");
        const std::string reply = xboard.engineMove();
        std::unique_ptr<logic::Board> board = boardOf(c.after);
        ASSERT_TRUE(board);
        std::unique_ptr<logic::Move> move =
            app::readMove(*board, reply, app::CastlingNotation::Castles);
        // The reply comes from the engine's own position but is read on the model's board of the
        // expected one, so a move that does not exist there fails. The notation passed to readMove
        // lets the reply itself be a castling.
        EXPECT_TRUE(move) << c.what << ": " << reply << " in " << c.after;
        xboard.send("force");
    }
}

TEST(Chess960XBoard, IllegalCastlingIsRefused) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    const XBoardCastling refusals[] = {
        {"blocked", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK3B1R w HAha - 0 1", "O-O", ""},
        {"through check", "3k3r/8/8/8/8/2b5/8/rRK4R w HB - 0 1", "O-O", ""},
        {"the shield", "3k4/8/8/8/8/8/8/rRK4R w HB - 0 1", "O-O-O", ""},
        {"no right", "rk5r/pppppppp/8/8/8/8/1PPPPPPP/RK5R w H - 0 1", "b1a1", ""},
    };
    for (const XBoardCastling& refusal : refusals) {
        xboard.setUp(refusal.fen);
        xboard.send(std::string("usermove ") + refusal.move);
        // The list must hold exactly this one line, so any further output before the pong fails as
        // well.
        EXPECT_EQ(xboard.untilPong(),
                  std::vector<std::string>{std::string("Illegal move: ") + refusal.move})
            << refusal.what;
    }
    // Standard chess, after new, knows no Shredder-FEN.
    xboard.send("new");
    xboard.send("setboard rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1");
    EXPECT_EQ(xboard.untilPong(), std::vector<std::string>{"tellusererror Illegal position"});
}

// The same two mates as in the UCI test, but the king's wing decides the text here: g1h1 there is
// O-O, and c1b1 is O-O-O.
TEST(Chess960XBoard, TheEngineCastlesAsOOAndOOO) {
    XBoardSession xboard;
    ASSERT_TRUE(xboard.entered());
    for (const OwnCastling& mate : MATES_BY_CASTLING) {
        xboard.setUp(mate.fen);
        xboard.send("sd 2");
        EXPECT_EQ(xboard.engineMove(), mate.xboard) << mate.fen;
    }
}

}  // namespace
}  // namespace korvalen
