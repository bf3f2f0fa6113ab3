// Setting a board up from FEN and writing it back.
#include <cctype>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "logic/board.h"
#include "logic/move_text.h"
#include "logic/number_text.h"

namespace korvalen::logic {

namespace {

struct SquareContent {
    int kind = 0;  // 0 for an empty square
    Color color = WHITE;
};

// Holds what the text says until the whole of it has been accepted, so a malformed FEN is refused
// before any board or piece is created. The defaults stand for fields that the text leaves out.
struct ParsedFen {
    SquareContent squares[64];
    Color side = WHITE;
    int rights = 0;
    Square epSquare = NO_SQUARE;
    int halfmoveClock = 0;
    int fullmoveNumber = 1;
    // The rook of each right held (castlingIndex order).
    Square castlingRooks[4] = {7, 0, 63, 56};
};

// The largest half-move clock and move number a FEN may give.
constexpr std::int64_t MOST_MOVES = 100000;

// Parses a whole field as a number in 0..MOST_MOVES.
bool parseCount(const std::string& text, int& value) {
    const std::optional<std::int64_t> count = readNumber(text, {0, MOST_MOVES});
    // On failure the target keeps its earlier value, and the caller reports the error.
    if (count) value = static_cast<int>(*count);
    return count.has_value();
}

// Runs one parser per field over a shared ParsedFen. The first failure stops the chain and leaves
// its message in the error string, while the partly filled result is dropped by the caller.
class FenParser {
public:
    FenParser(std::string* error, bool chess960) : error_(error), chess960_(chess960) {}

    bool parse(const std::string& fen, ParsedFen& out) {
        std::istringstream stream(fen);
        std::vector<std::string> fields;
        for (std::string field; stream >> field;)
            fields.push_back(field);
        // Extraction skips any run of white space, so extra blanks between fields do no harm. Both
        // clocks may be missing, and then the defaults 0 and 1 remain.
        if (fields.size() < 4 || fields.size() > 6)
            return fail("FEN needs 4 to 6 fields (placement, side, castling, en passant, clocks)");
        // The order matters: castling and en passant look at the squares that the placement has
        // filled, and en passant also needs the side to move.
        return parsePlacement(fields[0], out) && parseSide(fields[1], out) &&
               (chess960_ ? parseChess960Castling(fields[2], out)
                          : parseCastling(fields[2], out)) &&
               parseEnPassant(fields[3], out) && parseClocks(fields, out) && checkMaterial(out);
    }

private:
    // Returns false so that a parser can report and give up in one statement. A caller that wants
    // no message passes a null pointer.
    bool fail(const std::string& message) {
        if (error_ != nullptr) *error_ = "invalid FEN: " + message;
        return false;
    }

    bool parsePlacement(const std::string& text, ParsedFen& out) {
        // FEN starts with the eighth rank and runs from the a-file to the h-file, so rank counts
        // down while file counts up.
        int rank = 7;
        int file = 0;
        for (const char c : text) {
            if (c == '/') {
                if (file != 8)
                    return fail("rank " + std::to_string(rank + 1) + " does not have 8 squares");
                if (--rank < 0) return fail("the placement has more than 8 ranks");
                file = 0;
            } else if (c >= '1' && c <= '8') {
                file += c - '0';
                // A digit can overshoot the rank: four pieces followed by '5' make file 9.
                // Refusing it here keeps file at 8 or below.
                if (file > 8)
                    return fail("rank " + std::to_string(rank + 1) + " has more than 8 squares");
            } else if (const int kind = kindOfLetter(c); kind != 0) {
                // This must come before the square is written, since file 8 would already index
                // beyond the rank.
                if (file >= 8)
                    return fail("rank " + std::to_string(rank + 1) + " has more than 8 squares");
                SquareContent& content = out.squares[squareAt(file++, rank)];
                content.kind = kind;
                content.color = std::isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK;
            } else {
                return fail(std::string("unknown piece letter '") + c + "' in the placement");
            }
        }
        // A slash checks just the rank it closes, so the last rank is checked here. Seven full
        // ranks have six slashes and end with rank at 1, which is refused.
        if (rank != 0 || file != 8) return fail("the placement must describe 8 ranks of 8 squares");
        return true;
    }

    bool parseSide(const std::string& text, ParsedFen& out) {
        if (text != "w" && text != "b") return fail("the side to move must be w or b");
        out.side = text == "w" ? WHITE : BLACK;
        return true;
    }

    bool parseCastling(const std::string& text, ParsedFen& out) {
        // Ties a castling letter to its right and to the two squares that must be occupied for it.
        // Squares count from a1 = 0 along the ranks, so 4 is e1 and 60 is e8.
        struct Right {
            char letter;
            int bit;
            Color color;
            Square kingHome;
            Square rookHome;
        };
        static constexpr Right RIGHTS[4] = {{'K', WHITE_SHORT, WHITE, 4, 7},
                                            {'Q', WHITE_LONG, WHITE, 4, 0},
                                            {'k', BLACK_SHORT, BLACK, 60, 63},
                                            {'q', BLACK_LONG, BLACK, 60, 56}};
        if (text == "-") return true;
        for (const char c : text) {
            const Right* right = nullptr;
            for (const Right& candidate : RIGHTS) {
                if (candidate.letter == c) right = &candidate;
            }
            const std::string quoted = std::string("'") + c + "'";
            if (right == nullptr) return fail("unknown castling right " + quoted);
            if ((out.rights & right->bit) != 0)
                return fail("castling right " + quoted + " given twice");
            // A right is accepted only with king and rook of its colour at home, because the
            // set-up later expresses rights through the move counts of exactly these pieces.
            const SquareContent& king = out.squares[right->kingHome];
            const SquareContent& rook = out.squares[right->rookHome];
            if (king.kind != KING || king.color != right->color || rook.kind != ROOK ||
                rook.color != right->color)
                return fail("castling right " + quoted + " needs the king on " +
                            squareName(right->kingHome) + " and a rook on " +
                            squareName(right->rookHome));
            out.rights |= right->bit;
        }
        return true;
    }

    // X-FEN and Shredder-FEN: a letter of KQkq takes the outermost rook on that side of the
    // king, a file letter (upper case for white) the rook on that file; the king may stand on
    // any square of its first rank.
    bool parseChess960Castling(const std::string& text, ParsedFen& out) {
        if (text == "-") return true;
        // Once the field names rights, the standard corners must not linger: a wing that no letter
        // names ends up with NO_SQUARE.
        for (Square& rook : out.castlingRooks)
            rook = NO_SQUARE;
        for (const char c : text) {
            const std::string quoted = std::string("'") + c + "'";
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The case of the letter gives the side and its lower-case form gives the wing or
            // file, so 'B' is White's rook on the b-file and 'b' is Black's.
            const Color color = std::isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK;
            if (lower != 'k' && lower != 'q' && (lower < 'a' || lower > 'h'))
                return fail("unknown castling right " + quoted);
            const int rank = isWhite(color) ? 0 : 7;
            // Material has not been checked yet. With two kings of the side on this rank the one
            // nearer the h-file is taken, and checkMaterial refuses the position afterwards.
            int kingFile = -1;
            for (int f = 0; f < 8; ++f) {
                const SquareContent& content = out.squares[squareAt(f, rank)];
                if (content.kind == KING && content.color == color) kingFile = f;
            }
            if (kingFile < 0)
                return fail("castling right " + quoted + " needs the king on its first rank");
            const int rookFile = castlingRookFile(out, lower, color, rank, kingFile);
            if (rookFile < 0)
                return fail("castling right " + quoted + " needs a rook of its side there");
            // The wing follows from where the rook stands relative to the king, not from the
            // letter. With the king on f1, 'B' finds rookFile 1 below kingFile 5, so index is 1,
            // White's long side. Two different letters can thus name the same right, such as 'K'
            // and 'H' with a rook on h1, and the test below catches that as a duplicate.
            const int index = castlingIndex(color, rookFile < kingFile);
            if ((out.rights & (1 << index)) != 0)
                return fail("castling right " + quoted + " given twice");
            out.rights |= 1 << index;
            out.castlingRooks[index] = static_cast<Square>(squareAt(rookFile, rank));
        }
        return true;
    }

    // The file of the rook that a castling letter names, or -1 when no rook of the side stands
    // there.
    static int castlingRookFile(const ParsedFen& out, char lower, Color color, int rank,
                                int kingFile) {
        const auto isRook = [&](int f) {
            const SquareContent& content = out.squares[squareAt(f, rank)];
            return content.kind == ROOK && content.color == color;
        };
        // Both wing scans start at the edge and move towards the king, so the first rook met is
        // the outermost. Letters a to h never collide with k and q.
        if (lower == 'k') {
            for (int f = 7; f > kingFile; --f) {
                if (isRook(f)) return f;
            }
            return -1;
        }
        if (lower == 'q') {
            for (int f = 0; f < kingFile; ++f) {
                if (isRook(f)) return f;
            }
            return -1;
        }
        const int file = lower - 'a';
        return file != kingFile && isRook(file) ? file : -1;
    }

    // The square passed over by a double step of the side not to move, with that pawn in
    // front of it and both squares it crossed empty.
    bool parseEnPassant(const std::string& text, ParsedFen& out) {
        if (text == "-") return true;
        const std::optional<Square> square = readSquare(text);
        if (!square) return fail("bad en-passant square '" + text + "'");
        const int file = fileOf(*square);
        const int rank = rankOf(*square);
        // The pawn belongs to the side that has just moved, so the ranks depend on the side to
        // move. After e2e4 Black is to move and the text is e3: the expected rank is 2, the pawn
        // must stand on rank 3 (e4), and rank 1 (e2) must be empty, all counted from 0.
        const int expectedRank = isWhite(out.side) ? 5 : 2;
        const int pawnRank = isWhite(out.side) ? 4 : 3;
        const int originRank = isWhite(out.side) ? 6 : 1;
        const SquareContent& pawn = out.squares[squareAt(file, pawnRank)];
        if (rank != expectedRank || out.squares[squareAt(file, rank)].kind != 0 ||
            out.squares[squareAt(file, originRank)].kind != 0 || pawn.kind != PAWN ||
            pawn.color == out.side)
            return fail("en-passant square " + text + " does not follow a double pawn step");
        out.epSquare = static_cast<Square>(squareAt(file, rank));
        return true;
    }

    bool parseClocks(const std::vector<std::string>& fields, ParsedFen& out) {
        if (fields.size() > 4 && !parseCount(fields[4], out.halfmoveClock))
            return fail("bad half-move clock '" + fields[4] + "'");
        if (fields.size() > 5) {
            if (!parseCount(fields[5], out.fullmoveNumber))
                return fail("bad move number '" + fields[5] + "'");
            // A move number of 0 is accepted and read as 1, so numbering starts at 1 at the
            // lowest.
            if (out.fullmoveNumber == 0) out.fullmoveNumber = 1;
        }
        return true;
    }

    // Checks the board as a whole. Other code keeps a single king pointer per side, so exactly one
    // king each is required. Pieces are limited by their total and not by kind, since promotion
    // can give a side several queens.
    bool checkMaterial(const ParsedFen& out) {
        int kings[2] = {0, 0};
        int pieces[2] = {0, 0};
        for (int s = 0; s < 64; ++s) {
            const SquareContent& content = out.squares[s];
            if (content.kind == 0) continue;
            const int side = isWhite(content.color) ? 0 : 1;
            ++pieces[side];
            if (content.kind == KING) ++kings[side];
            if (content.kind == PAWN && (rankOf(s) == 0 || rankOf(s) == 7))
                return fail("a pawn stands on " + squareName(static_cast<Square>(s)));
        }
        if (kings[0] != 1 || kings[1] != 1) return fail("each side needs exactly one king");
        if (pieces[0] > 16 || pieces[1] > 16) return fail("a side has more than 16 pieces");
        return true;
    }

    std::string* error_;
    bool chess960_;
};

// Move counts that give back exactly the FEN's rights: a king or rook without its right
// counts as moved, and so does a pawn off its starting rank.
int setUpMoveCount(const ParsedFen& fen, int square, const SquareContent& content) {
    const bool white = isWhite(content.color);
    switch (content.kind) {
        case KING:
            // One right on either wing is enough to keep the king unmoved; the rooks then tell the
            // wings apart. With only 'K' given, the king and the h1 rook get 0 and a rook on a1
            // gets 1, so the long side stays lost.
            return (fen.rights & (white ? WHITE_SHORT | WHITE_LONG : BLACK_SHORT | BLACK_LONG)) != 0
                       ? 0
                       : 1;
        case ROOK:
            for (const bool longSide : {false, true}) {
                const int index = castlingIndex(content.color, longSide);
                // The square must match as well, because a side may have further rooks that carry
                // no right.
                if ((fen.rights & (1 << index)) != 0 && fen.castlingRooks[index] == square)
                    return 0;
            }
            return 1;
        case PAWN:
            return rankOf(square) == (white ? 1 : 6) ? 0 : 1;
        default:
            return 0;
    }
}

}  // namespace

Board* Board::fromFen(const std::string& fen, Player* white, Player* black, std::string* error,
                      bool chess960) {
    ParsedFen parsed;
    if (!FenParser(error, chess960).parse(fen, parsed)) return nullptr;
    // Owns the half-built board, so the early return below frees it. The constructor is private,
    // which rules out std::make_unique here.
    std::unique_ptr<Board> board(new Board());
    for (int index = 0; index < 4; ++index)
        board->castlingRooks_[index] = parsed.castlingRooks[index];
    for (const Color color : {WHITE, BLACK}) {
        // Pieces join their side's list in square order from a1 to h8, and pseudo-legal moves are
        // generated in list order, so this loop also shapes the order of moves.
        for (int s = 0; s < 64; ++s) {
            const SquareContent& content = parsed.squares[s];
            if (content.kind == 0 || content.color != color) continue;
            Piece* piece = makePiece(content.kind, color);
            // Filling the square updates the codes, key and score but no list or piece field,
            // which is why the piece is set up and added separately.
            board->setPieceOn(static_cast<Square>(s), piece);
            piece->setUp(static_cast<Square>(s), setUpMoveCount(parsed, s, content));
            board->addPiece(piece);
        }
    }
    board->sideToMove = parsed.side;
    board->epSquare_ = parsed.epSquare;
    const Color waiting = opposite(parsed.side);
    // A position is impossible if the side that has just moved left its king attacked. The test
    // needs the pieces on a real board, so it comes after parsing and writes its own message.
    if (board->inCheck(waiting)) {
        if (error != nullptr) *error = "invalid FEN: the side not to move is in check";
        return nullptr;
    }
    // The first position record is taken from the board as it stands, so pieces, side to move and
    // en-passant square must all be set before this call. Players follow last, when nothing can
    // fail any more.
    board->startLine(parsed.halfmoveClock, parsed.fullmoveNumber);
    board->attachPlayers(white, black);
    return board.release();
}

// K, Q, k or q while the rook is the outermost one of its side on that wing (as standard
// chess and X-FEN write it), else its file (Shredder-FEN).
char Board::castlingLetter(int index) const {
    // Needs a right that is held, as only then is there sure to be a rook square to start from.
    const Square rook = castlingRooks_[index];
    const bool longSide = (index & 1) != 0;
    const Color color = index < 2 ? WHITE : BLACK;
    // Walks from the rook away from the king to the edge, looking for another rook of the same
    // side. If the long-side right belongs to a rook on b1 and another stands on a1, the letter is
    // 'B' instead of 'Q'.
    const int step = longSide ? -1 : 1;
    bool outermost = true;
    for (int f = fileOf(rook) + step; f >= 0 && f < 8; f += step) {
        const Piece* piece = pieceAt(f, rankOf(rook));
        if (piece != nullptr && piece->kindFlag() == ROOK && piece->color() == color)
            outermost = false;
    }
    const char letter = outermost ? (longSide ? 'q' : 'k') : static_cast<char>('a' + fileOf(rook));
    return isWhite(color) ? static_cast<char>(std::toupper(letter)) : letter;
}

std::string Board::toFen() const {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const Piece* piece = pieceAt(file, rank);
            if (piece == nullptr) {
                ++empty;
                continue;
            }
            // A run of empty squares is written when a piece or the end of the rank closes it. A
            // lone white pawn on the e-file gives "4P3". The run is at most 8, so one digit is
            // enough.
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            const char letter = pieceLetter(piece->kindFlag());
            fen += isWhite(piece->color()) ? static_cast<char>(std::toupper(letter)) : letter;
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += isWhite(sideToMove) ? " w " : " b ";
    const int rights = castlingRights();
    if (rights == 0) fen += '-';
    // Index order writes White's short and long side before Black's, which gives the usual KQkq
    // sequence.
    for (int index = 0; index < 4; ++index) {
        if ((rights & (1 << index)) != 0) fen += castlingLetter(index);
    }
    fen += ' ';
    fen += epSquare_ == NO_SQUARE ? std::string("-") : squareName(epSquare_);
    fen += ' ' + std::to_string(halfmoveClock_) + ' ' + std::to_string(fullmoveNumber());
    return fen;
}

}  // namespace korvalen::logic
