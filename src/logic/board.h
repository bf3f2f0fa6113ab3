#pragma once
// The position of one game: squares, the two sides' piece lists, kings, history, side to move,
// en-passant square and the bookkeeping for repetition and the fifty-move rule. Moves change
// it in place and take themselves back; the search works on this one object.
#include <cstdint>
#include <string>
#include <vector>

#include "logic/log.h"
#include "logic/piece.h"
#include "logic/piece_list.h"
#include "logic/piece_square_score.h"
#include "logic/polyglot_random.h"
#include "logic/types.h"

namespace korvalen::logic {

class King;
class Move;
class Player;

// Why a game without a winner ended.
enum class DrawKind { None, Stalemate, FiftyMoves, Repetition, InsufficientMaterial };

// Castling rights as bits, in the order of the Polyglot key.
enum CastlingRight : int {
    WHITE_SHORT = 1,
    WHITE_LONG = 2,
    BLACK_SHORT = 4,
    BLACK_LONG = 8,
};

// The index of a right (its bit is 1 << index) for one side and wing.
constexpr int castlingIndex(Color c, bool longSide) {
    return (isWhite(c) ? 0 : 2) + (longSide ? 1 : 0);
}

class Board {
public:
    // Sets up the initial position, white to move; attaches itself to both players when both
    // are given.
    Board(Player* white, Player* black);
    // Sets up a position from FEN. Returns nullptr and fills `error` when the FEN is malformed;
    // players are attached only to a board that was built. With `chess960` the castling field
    // may also name the rooks of a Fischer random position: K, Q, k and q the outermost rook
    // on that side of the king (X-FEN), a file letter the rook on that file (Shredder-FEN).
    static Board* fromFen(const std::string& fen, Player* white, Player* black, std::string* error,
                          bool chess960 = false);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    std::string toFen() const;

    Piece* pieceAt(int file, int rank) const {
        return onBoard(file, rank) ? squares_[squareAt(file, rank)] : nullptr;
    }
    Piece* pieceOn(Square s) const { return squares_[s]; }
    Player* player(Color c) const { return isWhite(c) ? whitePlayer_ : blackPlayer_; }
    // Binds the board to these players (when both are given), as construction does; a game
    // whose sides change hands in the middle of it binds the new ones.
    void attachPlayers(Player* white, Player* black);
    King* king(Color c) const { return isWhite(c) ? whiteKing_ : blackKing_; }
    const PieceList& pieces(Color c) const { return isWhite(c) ? whitePieces_ : blackPieces_; }
    Move* lastMove() const { return history_.empty() ? nullptr : history_.back(); }
    const std::vector<Move*>& history() const { return history_; }

    // Stores the piece (or none) in the square; keeps the square codes, the position key and
    // the evaluation up to date, touches no list, king or piece field.
    void setPieceOn(Square s, Piece* piece) {
        if (const Piece* old = squares_[s]) {
            placementKey_ ^= polyglotPieceKey(old->tableIndex(), s);
            score_ -= PIECE_SQUARE_SCORE[old->tableIndex()][s];
        }
        if (piece != nullptr) {
            placementKey_ ^= polyglotPieceKey(piece->tableIndex(), s);
            score_ += PIECE_SQUARE_SCORE[piece->tableIndex()][s];
            codes_[s] = piece->squareCode();
        } else {
            codes_[s] = 0;
        }
        squares_[s] = piece;
    }
    void placePiece(int file, int rank, Piece* piece);
    void addPiece(Piece* piece);
    void removePiece(Piece* piece);
    // Appends the move (when given) to the history, which owns it, and hands the clock over.
    void pushMove(Move* move);
    // Takes back the last move of the history and hands it to the caller; nullptr when the
    // history is empty. The clocks are not touched.
    Move* popMove();

    int countAttackers(Square s, Color attacked, bool countAll) const;
    bool isAttacked(Square s, Color attacked) const;
    bool inCheck(Color c) const;

    // The board as the console shows it: a line a rank, white's pieces in capitals, empty
    // squares as '-', the files below; blank lines before and after.
    std::string diagram() const;
    void print() const;
    // Where faults of the moves made on this board are told: a move it refuses, a generated
    // move it cannot make. On unless the board's owner turns it off.
    const Log& log() const { return log_; }
    void setLog(Log log) { log_ = log; }

    // Appends the pseudo-legal moves of one side, piece by piece in list order.
    void generatePseudoLegalMoves(Color c, MoveList& moves) const;

    // Legal moves and game status.
    Move* findLegalMove(Color c);
    bool hasLegalMove(Color c);
    bool isGameOver();
    int winner();
    // Which draw ended the game; None while the game goes on or when a side has won.
    DrawKind drawKind();
    // Every legal move of the side to move, appended to `moves` (owned by the caller). With
    // `expandPromotions` each promotion appears four times, with its piece set (q, r, b, n).
    void generateLegalMoves(MoveList& moves, bool expandPromotions);
    // The legal move of the side to move that a coordinate text names (e2e4, e1c1, e7e8n; no
    // letter promotes to a queen; Fischer random castling as the king taking its rook, as
    // Move::toString writes it), as a new heap move with its promotion set, or nullptr.
    Move* findMoveByText(const std::string& text);
    // Kings and at most one minor piece, or kings and bishops all on squares of one colour.
    bool hasInsufficientMaterial() const;

    // Material plus piece-square bonuses, from white's view; kept up to date move by move.
    int evaluate() const;

    // The 64 square codes of a position key (0 for empty squares).
    const std::int8_t* codes() const { return codes_; }
    // The Polyglot key of the position.
    std::uint64_t key() const;
    // Rights still held (CastlingRight bits): king and rook of the side unmoved on their
    // home squares.
    int castlingRights() const;
    // Where the rook of a right (castlingIndex) started: a corner, or in a Fischer random
    // position the file its FEN gave; NO_SQUARE when the position began without that right.
    Square castlingRookSquare(int index) const { return castlingRooks_[index]; }
    Square epSquare() const { return epSquare_; }
    int halfmoveClock() const { return halfmoveClock_; }
    int fullmoveNumber() const;
    // Half-moves of the game before this position, by its move number (a FEN's included).
    int gamePly() const;
    // Whether the current position occurred before since the last capture or pawn move, on the
    // game's history or the line the search is on; `times` counts earlier occurrences needed.
    bool isRepetition(int times) const;
    // The keys of the positions before this one since the last capture or pawn move, oldest
    // first, for a search that keeps its own record of positions.
    std::vector<std::uint64_t> keysSinceIrreversibleMove() const;

    Color sideToMove = WHITE;

    // Bookkeeping that the moves call around their changes: beginExecute before a move
    // changes the board (nothing needs saving there yet: every position's en-passant square,
    // half-move clock and key are recorded when it is reached), endExecute once it stands,
    // endUndo after it has been taken back, which restores the previous record.
    void beginExecute() {}
    void endExecute(Square newEpSquare, bool resetsHalfmoveClock);
    void endUndo();

private:
    Board();
    // The castling field's letter of a right held.
    char castlingLetter(int index) const;
    // Starts the record of positions from the position now on the board.
    void startLine(int halfmoveClock, int fullmoveNumber);
    bool isCheckmated(Color c);

    // One entry per position of the game and of the search line: line_[0] is the set-up
    // position, each executed move adds one and each take-back removes it.
    struct PositionRecord {
        std::uint64_t key;
        Square epSquare;
        int halfmoveClock;
    };

    PieceList whitePieces_;
    PieceList blackPieces_;
    std::vector<Move*> history_;
    Piece* squares_[64] = {};
    King* whiteKing_ = nullptr;
    King* blackKing_ = nullptr;
    Log log_;
    Player* whitePlayer_ = nullptr;
    Player* blackPlayer_ = nullptr;
    std::int8_t codes_[64] = {};
    Square epSquare_ = NO_SQUARE;
    int halfmoveClock_ = 0;
    std::uint64_t placementKey_ = 0;
    int score_ = 0;
    std::vector<PositionRecord> line_;
    int startFullmove_ = 1;
    Color startSide_ = WHITE;
    Square castlingRooks_[4] = {7, 0, 63, 56};
};

}  // namespace korvalen::logic
