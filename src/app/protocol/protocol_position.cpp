#include "app/protocol/protocol_position.h"

#include "logic/move.h"
#include "logic/piece.h"

namespace korvalen::app {

namespace {

// A side of a position that only the front end and the engine's thinking move: it never plays
// by itself, and a promotion that names no piece makes a queen.
class StandInPlayer final : public logic::Player {
public:
    explicit StandInPlayer(logic::Color color) : Player(color) {}
    logic::Piece* promotionPiece() override { return logic::makePiece(logic::QUEEN, color()); }
    bool play(std::string) override { return false; }
};

std::unique_ptr<logic::Player> standIn(logic::Color color) {
    return std::make_unique<StandInPlayer>(color);
}

}  // namespace

ProtocolPosition::ProtocolPosition(std::unique_ptr<logic::Player> white,
                                   std::unique_ptr<logic::Player> black)
    : white_(std::move(white)), black_(std::move(black)) {}

ProtocolPosition::ProtocolPosition(CastlingNotation notation)
    : ProtocolPosition(standIn(logic::WHITE), standIn(logic::BLACK)) {
    board_ = std::make_unique<logic::Board>(white_.get(), black_.get());
    board_->setLog(logic::SILENT);
    notation_ = notation;
}

ProtocolPosition::~ProtocolPosition() = default;

std::unique_ptr<ProtocolPosition> ProtocolPosition::fromFen(const std::string& fen,
                                                            std::string* error,
                                                            CastlingNotation notation) {
    std::unique_ptr<ProtocolPosition> position(
        new ProtocolPosition(standIn(logic::WHITE), standIn(logic::BLACK)));
    const bool chess960 = notation != CastlingNotation::KingMove;
    position->board_.reset(logic::Board::fromFen(fen, position->white_.get(),
                                                 position->black_.get(), error, chess960));
    if (!position->board_) return nullptr;
    position->board_->setLog(logic::SILENT);
    position->notation_ = notation;
    return position;
}

bool ProtocolPosition::play(const std::string& moveText) {
    std::unique_ptr<logic::Move> move(readMove(*board_, moveText, notation_));
    if (!move) return false;
    try {
        move->execute(*board_);
    } catch (logic::InvalidMoveException* refusal) {
        // The board refused a move its own rules call legal: refuse it here too, and let the
        // caller drop this position.
        delete refusal;
        return false;
    }
    board_->pushMove(move.release());
    return true;
}

}  // namespace korvalen::app
