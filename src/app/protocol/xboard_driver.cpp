#include "app/protocol/xboard_driver.h"

#include "app/protocol/input_notice.h"
#include "app/protocol/xboard2_driver.h"
#include "logic/board.h"
#include "logic/log.h"
#include "logic/move.h"

namespace korvalen::app {

namespace {

std::string drawResult(logic::DrawKind kind) {
    switch (kind) {
        case logic::DrawKind::Stalemate:
            return "1/2-1/2 {Stalemate}";
        case logic::DrawKind::FiftyMoves:
            return "1/2-1/2 {Draw by fifty move rule}";
        case logic::DrawKind::Repetition:
            return "1/2-1/2 {Draw by repetition}";
        default:
            return "1/2-1/2 {Insufficient material}";
    }
}

}  // namespace

std::string xboardResultLine(logic::Board& board) {
    if (!board.isGameOver()) return "";
    switch (board.winner()) {
        case logic::WHITE:
            return "1-0 {White mates}";
        case logic::BLACK:
            return "0-1 {Black mates}";
        default:
            return drawResult(board.drawKind());
    }
}

XBoardDriver::XBoardDriver(InputReader& input, std::ostream& out, const SearchCaps& caps)
    : input_(input), out_(out), caps_(caps) {
    // A front end waits for each line; none may sit in a buffer.
    out_ << std::unitbuf;
    writeLine("feature myname=\"" + Game::version() + "\" sigint=0 sigterm=0 analyze=0");
}

XBoardDriver::~XBoardDriver() = default;

void XBoardDriver::writeLine(const std::string& line) {
    out_ << line << '\n' << std::flush;
}

int XBoardDriver::run() {
    running_ = true;
    game_.reset();
    while (running_ && !failed_ && input_.readToken(token_)) {
        if (game_ && Game::isMoveText(token_))
            handleMove();
        else if (token_ == "protover")
            return runVersion2();
        else
            handleCommand();
    }
    game_.reset();
    return failed_ ? 1 : 0;
}

int XBoardDriver::runVersion2() {
    std::string version;
    input_.readLine(version);
    // The game of the first version's table is not carried over: a front end that speaks the
    // second version sets up every game itself.
    game_.reset();
    return runXBoard2(input_, out_, caps_);
}

void XBoardDriver::handleMove() {
    giveTheMove();
    // A move is the front end's only while it is to move and the game goes on; handing it to the
    // engine's side would make the engine move without saying so.
    bool accepted = game_->isHumanTurn() && !game_->isGameOver() && game_->gameCommand(token_);
    if (!accepted) {
        writeLine("Illegal move: " + printable(token_));
        return;
    }
    reportResult();
    if (!game_->isGameOver()) engineMove();
}

void XBoardDriver::handleCommand() {
    const std::string unknown = "Error (unknown command): ";
    const std::string unimplemented = "telluser unimplemented command!:";
    switch (token_[0]) {
        case '?':
        case 'l':  // level and its kin: the clock is the engine's own
        case 'r':  // random, result, remove, ...
            return;
        case 'b':
            if (token_ == "black") setColours(logic::BLACK);
            return;
        case 'f':
            writeLine((token_ == "force" ? unimplemented : unknown) + printable(token_));
            return;
        case 'g':
            if (token_ == "go") go();
            return;
        case 'n':
            if (token_ == "new") newGame();
            return;
        case 'q':
            if (token_ == "quit") {
                running_ = false;
                game_.reset();
            }
            return;
        case 'v':
            writeLine(unimplemented + printable(token_));
            return;
        case 'w':
            if (token_ == "white") setColours(logic::WHITE);
            return;
        default:
            writeLine(unknown + printable(token_));
            return;
    }
}

void XBoardDriver::setColours(logic::Color onMove) {
    if (!game_) return;
    game_->setEngineSide(logic::opposite(onMove));
    sideOnMove_ = onMove;
}

void XBoardDriver::giveTheMove() {
    // Front ends send white and black in pairs around a clock update; only the last counts,
    // and the position changes only when it gives the move to the other side.
    if (game_ && sideOnMove_) game_->setSideToMove(*sideOnMove_);
    sideOnMove_.reset();
}

void XBoardDriver::go() {
    if (!game_) return;
    giveTheMove();
    game_->setEngineSide(game_->board()->sideToMove);
    engineMove();
}

void XBoardDriver::newGame() {
    sideOnMove_.reset();
    game_ = std::make_unique<Game>(Game::HUMAN_VS_ENGINE, caps_.maxDepth);
    game_->setLog(logic::SILENT);
    game_->init();
    game_->startClock();
}

void XBoardDriver::engineMove() {
    if (!game_ || game_->isHumanTurn() || game_->isGameOver()) return;
    if (!game_->engineTurn()) {
        // The engine always moves while the game goes on; a front end left waiting would hang.
        game_->log().error("korvalen: the engine found no move although the game is not over");
        failed_ = true;
        return;
    }
    writeLine("move " + game_->lastMove()->toProtocolString());
    reportResult();
}

void XBoardDriver::reportResult() {
    if (!game_) return;
    std::string line = xboardResultLine(*game_->board());
    if (!line.empty()) writeLine(line);
}

}  // namespace korvalen::app
