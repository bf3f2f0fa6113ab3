/*
 * Builds the positions that games begin from: a kind is drawn from a weighted mix, its board is
 * set up, and some plies are played on it. The book walk and the random plies share one generator
 * passed in by the caller, so the order of the draws settles which start a seed gives. Moves
 * played become the board's, while the rest of each generated list is freed. A start that cannot
 * be set up, or that runs into the end of the game, comes back as an empty Start.
 */
#include "starts.h"

#include <array>
#include <fstream>
#include <sstream>

#include "engine/book/choice.h"
#include "logic/move.h"
#include "logic/number_text.h"

namespace korvalen::datagen {

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int MAX_WEIGHT = 1000;

// The kinds readStartMix can recognise; a new kind needs an entry here and a name in
// startKindName.
constexpr std::array<StartKind, 4> KINDS = {StartKind::RANDOM, StartKind::BOOK, StartKind::CHESS960,
                                            StartKind::OPENINGS};

std::unique_ptr<logic::Board> boardOf(const std::string& fen, bool chess960) {
    std::string error;
    return std::unique_ptr<logic::Board>(
        logic::Board::fromFen(fen, nullptr, nullptr, &error, chess960));
}

// Plays the move on the board, which keeps it.
void playMove(logic::Board& board, logic::Move* move) {
    move->execute(board);
    board.pushMove(move);
}

// Frees the generated moves when it goes out of scope. A move handed to the board must be set to
// null in the list, or the board would be left with a deleted move.
struct OwnedMoves {
    logic::MoveList moves;
    ~OwnedMoves() {
        for (logic::Move* move : moves)
            delete move;
    }
};

}  // namespace

const char* startKindName(StartKind kind) {
    switch (kind) {
        case StartKind::RANDOM:
            return "random";
        case StartKind::BOOK:
            return "book";
        case StartKind::CHESS960:
            return "960";
        case StartKind::OPENINGS:
            return "openings";
    }
    return "";
}

// Each part is a name with an optional weight, 1 when there is no colon: random:4,book gives
// random 4 and book 1. An unknown name, an empty part, a refused weight or a kind named twice
// refuses the whole text.
std::optional<StartMix> readStartMix(const std::string& text) {
    StartMix mix;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) {
        const std::size_t colon = part.find(':');
        const std::string name = part.substr(0, colon);
        std::optional<std::int64_t> weight = 1;
        if (colon != std::string::npos)
            weight = logic::readNumber(part.substr(colon + 1), {1, MAX_WEIGHT});
        std::optional<StartKind> kind;
        for (const StartKind candidate : KINDS)
            if (name == startKindName(candidate)) kind = candidate;
        if (!kind || !weight) return std::nullopt;
        for (const StartWeight& earlier : mix)
            if (earlier.kind == *kind) return std::nullopt;
        mix.push_back({*kind, static_cast<int>(*weight)});
    }
    // A trailing comma leaves an empty part that getline does not return.
    if (mix.empty() || text.back() == ',') return std::nullopt;
    return mix;
}

std::string startMixText(const StartMix& mix) {
    std::string text;
    for (const StartWeight& entry : mix) {
        if (!text.empty()) text += ',';
        text += std::string(startKindName(entry.kind)) + ':' + std::to_string(entry.weight);
    }
    return text;
}

bool mixHas(const StartMix& mix, StartKind kind) {
    for (const StartWeight& entry : mix)
        if (entry.kind == kind) return true;
    return false;
}

// The number runs from 0 to 959, for 4 * 4 * 6 * 10 arrangements, and each division strips the
// choice just used. For 518, remainder 2 puts a bishop on f, 1 the other on c, 2 the queen on d,
// and the 5 left picks the pair {1, 3}, which gives RNBQKBNR.
std::string chess960Fen(int number) {
    std::array<char, 8> rank{};
    // The index counts free squares only, from the a-file, so its meaning depends on the pieces
    // placed before.
    const auto placeOnFree = [&rank](int index, char piece) {
        for (char& square : rank) {
            if (square != 0) continue;
            if (index-- == 0) {
                square = piece;
                return;
            }
        }
    };
    rank[2 * (number % 4) + 1] = 'B';  // the bishop of the light squares: b, d, f or h
    number /= 4;
    rank[2 * (number % 4)] = 'B';  // of the dark squares: a, c, e or g
    number /= 4;
    placeOnFree(number % 6, 'Q');
    number /= 6;
    // The knights on two of the five squares left, in Scharnagl's order of the ten pairs.
    constexpr std::array<std::array<int, 2>, 10> KNIGHTS = {
        {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}};
    // The higher index goes first: placing the lower one first would use up a square and shift the
    // higher by one.
    placeOnFree(KNIGHTS[number][1], 'N');
    placeOnFree(KNIGHTS[number][0], 'N');
    // The king between the rooks on the three squares left.
    placeOnFree(0, 'R');
    placeOnFree(0, 'K');
    placeOnFree(0, 'R');

    std::string white(rank.begin(), rank.end());
    std::string black;
    std::string rights;
    // The castling field names the rooks' files from h down, upper case for white: rooks on a and
    // h give HAha.
    for (int file = 7; file >= 0; --file)
        if (white[file] == 'R') rights += static_cast<char>('A' + file);
    for (int file = 7; file >= 0; --file)
        if (white[file] == 'R') rights += static_cast<char>('a' + file);
    for (const char piece : white)
        black += static_cast<char>(piece - 'A' + 'a');
    return black + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w " + rights + " - 0 1";
}

std::vector<std::string> readOpenings(const std::string& path, int& skipped) {
    std::vector<std::string> fens;
    skipped = 0;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string placement, side, castling, ep;
        if (!(fields >> placement)) continue;
        fields >> side >> castling >> ep;
        // EPD has no move counters, so fixed ones are added, and whatever follows the fourth field
        // is ignored. Blank lines do not count as skipped.
        const std::string fen = placement + ' ' + side + ' ' + castling + ' ' + ep + " 0 1";
        const std::unique_ptr<logic::Board> board = boardOf(fen, false);
        if (board && !board->isGameOver()) {
            fens.push_back(fen);
        } else {
            ++skipped;
        }
    }
    return fens;
}

bool BookWalk::isBookPosition(logic::Board& board) const {
    const std::unique_ptr<logic::Move> move(engine::book::chooseBookMove(book_, board));
    return move != nullptr;
}

int BookWalk::play(logic::Board& board, int plies, std::mt19937_64& random) const {
    for (int played = 0; played < plies; ++played) {
        const std::vector<engine::book::BookMove> offered = book_.movesFor(board);
        OwnedMoves legal;
        board.generateLegalMoves(legal.moves, false);
        std::vector<int> weights;
        int total = 0;
        for (logic::Move* move : legal.moves) {
            int weight = 0;
            for (const engine::book::BookMove& entry : offered)
                if (entry.from == move->from() && entry.to == move->to()) weight = entry.weight;
            // A move without a book weight still counts as 1 if it leads into a position the book
            // has a move for. It is undone at once, so the next move is tried from the same board.
            if (weight == 0) {
                move->execute(board);
                weight = isBookPosition(board) ? 1 : 0;
                move->undo(board);
            }
            weights.push_back(weight);
            total += weight;
        }
        if (total == 0) return played;
        int draw = static_cast<int>(random() % static_cast<std::uint64_t>(total));
        std::size_t chosen = 0;
        // With weights 3, 0 and 1, a draw of 3 passes the first with 0 left, passes the second and
        // stops at the third. A weight of 0 is never chosen, and a draw below total cannot run
        // past the end.
        while (draw >= weights[chosen])
            draw -= weights[chosen++];
        // Book entries are matched by their from and to squares alone, so the promotion piece is
        // settled here.
        if (legal.moves[chosen]->isPromotion()) legal.moves[chosen]->setPromotion(logic::QUEEN);
        playMove(board, legal.moves[chosen]);
        legal.moves[chosen] = nullptr;
    }
    return plies;
}

bool playRandomPlies(logic::Board& board, int plies, std::mt19937_64& random) {
    for (int i = 0; i < plies; ++i) {
        OwnedMoves legal;
        board.generateLegalMoves(legal.moves, true);
        if (legal.moves.empty()) return false;
        const std::size_t chosen = random() % legal.moves.size();
        playMove(board, legal.moves[chosen]);
        legal.moves[chosen] = nullptr;
    }
    // A last ply that ends the game fails too, so true means there is a game left to play.
    return !board.isGameOver();
}

StartMaker::StartMaker(StartSettings settings, const engine::book::OpeningBook* book,
                       std::vector<std::string> openings)
    : settings_(std::move(settings)), openings_(std::move(openings)) {
    if (book != nullptr) walk_.emplace(*book);
    for (const StartWeight& entry : settings_.mix)
        totalWeight_ += entry.weight;
}

StartKind StartMaker::draw(std::mt19937_64& random) const {
    if (settings_.mix.size() == 1) return settings_.mix.front().kind;
    // For random:4,book:3,960:3 the total is 10; a draw of 5 passes random's 4, and the 1 left
    // falls to book.
    int at = static_cast<int>(random() % static_cast<std::uint64_t>(totalWeight_));
    for (const StartWeight& entry : settings_.mix) {
        if (at < entry.weight) return entry.kind;
        at -= entry.weight;
    }
    return settings_.mix.back().kind;
}

Start StartMaker::make(StartKind kind, std::mt19937_64& random) const {
    const int base = settings_.randomPlies;
    // Beyond the initial position the start varies already: fewer random plies follow, and
    // none when none are asked for.
    const auto varied = [&](int plies) {
        // With 8 random plies asked for, book and openings starts get 2 to 4 and Chess960 starts 4
        // to 6.
        return base == 0 ? 0 : plies + static_cast<int>(random() % 3);
    };
    Start start;
    int randomPlies = 0;
    switch (kind) {
        case StartKind::RANDOM:
            start.board = boardOf(START_FEN, false);
            // With 8 asked for this gives 6 to 9 plies, so either side may be to move.
            randomPlies = base < 2 ? base : base - 2 + static_cast<int>(random() % 4);
            break;
        case StartKind::BOOK:
            start.board = boardOf(START_FEN, false);
            // The walk reports the plies it made, which may be fewer than bookPlies. Without a
            // book the start stays at the initial position.
            start.plies = walk_ ? walk_->play(*start.board, settings_.bookPlies, random) : 0;
            randomPlies = varied(base / 4);
            break;
        case StartKind::CHESS960:
            start.board = boardOf(chess960Fen(static_cast<int>(random() % 960)), true);
            randomPlies = varied(base / 2);
            break;
        case StartKind::OPENINGS:
            if (!openings_.empty())
                start.board = boardOf(openings_[random() % openings_.size()], false);
            randomPlies = varied(base / 4);
            break;
    }
    if (!start.board || !playRandomPlies(*start.board, randomPlies, random)) return Start{};
    // The count is exact, since playRandomPlies returns true only after making all of them.
    start.plies += randomPlies;
    return start;
}

}  // namespace korvalen::datagen
