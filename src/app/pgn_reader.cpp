#include "app/pgn_reader.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "logic/board.h"
#include "logic/move.h"
#include "logic/san.h"

namespace korvalen::app {

namespace {

// Where a symbol (a move, a move number, a result) ends.
bool endsSymbol(char c) {
    return std::isspace(static_cast<unsigned char>(c)) ||
           std::string_view("{}()[];$").find(c) != std::string_view::npos;
}

bool isResult(std::string_view symbol) {
    return symbol == "1-0" || symbol == "0-1" || symbol == "1/2-1/2" || symbol == "*";
}

// The evaluation glyphs some programs write as words of their own ("!", "+-", "=").
bool isGlyph(std::string_view symbol) {
    if (std::all_of(symbol.begin(), symbol.end(), [](char c) { return c == '!' || c == '?'; }))
        return true;
    for (std::string_view glyph : {"+-", "-+", "+=", "=+", "+/-", "-/+", "+/=", "=/+", "=", "e.p."})
        if (symbol == glyph) return true;
    return false;
}

// A word of the input as a message quotes it: short, and printable.
std::string quoted(std::string_view word) {
    constexpr std::size_t MOST_SHOWN = 24;
    std::string text = "\"";
    for (char c : word.substr(0, MOST_SHOWN))
        text += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    return text + (word.size() > MOST_SHOWN ? "...\"" : "\"");
}

// Whether the Variant tag's value names chess, standard or Fischer random (then `chess960`).
bool isChessVariant(const std::string& value, bool& chess960) {
    std::string name;
    for (char c : value)
        if (c != ' ' && c != '-')
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    chess960 = name == "chess960" || name == "fischerandom" || name == "fischerrandom";
    return chess960 || name.empty() || name == "standard" || name == "chess";
}

class PgnReader {
public:
    explicit PgnReader(std::string_view text) : text_(text) {}

    std::optional<std::vector<PgnRecord>> read(PgnError& error);

private:
    // Each step returns false once an error is set.
    bool fail(int line, std::string message) {
        error_ = {line, std::move(message)};
        return false;
    }
    bool failed() const { return !error_.message.empty(); }
    // Reads the next tag, symbol or parenthesis; false at the end of the text or on an error.
    bool readNext();
    bool skipSpaceAndComments();
    bool readTag();
    bool readSymbol();
    bool playMove(std::string_view symbol);
    bool takeTag(const PgnTag& tag);
    // The board of the game under way, set up from its FEN tag at its first move.
    bool ensureBoard();
    bool finishGame();
    void startGame();

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    PgnError error_;
    std::vector<PgnRecord> games_;

    PgnRecord game_;
    bool gameOpen_ = false;     // tags or moves of a game have been read
    bool hasMovetext_ = false;  // its moves have begun
    bool resultRead_ = false;
    int fenLine_ = 0;
    std::unique_ptr<logic::Board> board_;
    // Variations are passed over: only their depth and where the outermost began count.
    int variationDepth_ = 0;
    int variationLine_ = 0;
};

std::optional<std::vector<PgnRecord>> PgnReader::read(PgnError& error) {
    // The byte-order mark some editors put before UTF-8 text.
    if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    while (readNext()) {
    }
    if (!failed() && variationDepth_ > 0)
        fail(variationLine_, "the variation begun here is not closed");
    if (!failed() && gameOpen_) finishGame();
    if (!failed() && games_.empty()) fail(0, "no game in it");
    if (failed()) {
        error = error_;
        return std::nullopt;
    }
    return std::move(games_);
}

bool PgnReader::readNext() {
    if (!skipSpaceAndComments() || at_ >= text_.size()) return false;
    switch (text_[at_]) {
        case '[':
            return readTag();
        case '(':
            if (variationDepth_++ == 0) variationLine_ = line_;
            ++at_;
            return true;
        case ')':
            ++at_;
            return variationDepth_-- > 0 || fail(line_, "a ')' closes no variation");
        default:
            return readSymbol();
    }
}

bool PgnReader::skipSpaceAndComments() {
    while (at_ < text_.size()) {
        const char c = text_[at_];
        const bool lineStart = at_ == 0 || text_[at_ - 1] == '\n';
        if (c == '\n') {
            ++line_;
            ++at_;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++at_;
        } else if (c == '{') {
            const std::size_t end = text_.find('}', at_);
            if (end == std::string_view::npos)
                return fail(line_, "the comment begun here is not closed");
            line_ += static_cast<int>(std::count(text_.begin() + at_, text_.begin() + end, '\n'));
            at_ = end + 1;
        } else if (c == ';' || (c == '%' && lineStart)) {
            at_ = std::min(text_.find('\n', at_), text_.size());
        } else if (c == '$') {
            const std::size_t from = ++at_;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
                ++at_;
            if (at_ == from) return fail(line_, "a '$' without the number of a NAG");
        } else {
            return true;
        }
    }
    return true;
}

// [Name "value"], the value's quotes and backslashes escaped by a backslash.
bool PgnReader::readTag() {
    const std::string_view shape = "a tag is written [Name \"value\"]";
    PgnTag tag;
    std::size_t at = at_ + 1;
    auto skipBlanks = [&] {
        while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t'))
            ++at;
    };
    skipBlanks();
    while (at < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[at])) || text_[at] == '_'))
        tag.name += text_[at++];
    skipBlanks();
    if (tag.name.empty() || at >= text_.size() || text_[at] != '"')
        return fail(line_, std::string(shape));
    for (++at; at < text_.size() && text_[at] != '"'; ++at) {
        if (text_[at] == '\\' && at + 1 < text_.size()) ++at;
        if (text_[at] == '\n') return fail(line_, std::string(shape));
        tag.value += text_[at];
    }
    ++at;
    skipBlanks();
    if (at >= text_.size() || text_[at] != ']') return fail(line_, std::string(shape));
    at_ = at + 1;
    if (variationDepth_ > 0) return fail(variationLine_, "the variation begun here is not closed");
    if (hasMovetext_) {
        if (!finishGame()) return false;
    }
    return takeTag(tag);
}

bool PgnReader::takeTag(const PgnTag& tag) {
    if (!gameOpen_) startGame();
    if (tag.name == "FEN") {
        game_.startFen = tag.value;
        fenLine_ = line_;
    } else if (tag.name == "Variant" && !isChessVariant(tag.value, game_.chess960)) {
        return fail(line_, "the variant " + quoted(tag.value) + " is not chess");
    }
    game_.tags.push_back(tag);
    return true;
}

void PgnReader::startGame() {
    game_ = PgnRecord{};
    gameOpen_ = true;
    hasMovetext_ = false;
    resultRead_ = false;
    fenLine_ = 0;
    board_.reset();
}

bool PgnReader::readSymbol() {
    std::size_t end = at_;
    while (end < text_.size() && !endsSymbol(text_[end]))
        ++end;
    std::string_view symbol = text_.substr(at_, end - at_);
    // A bracket or brace that closes nothing.
    if (symbol.empty()) return fail(line_, quoted(text_.substr(at_, 1)) + " closes nothing");
    // A move number, with the move itself perhaps right after it (1.e4, 12...Nf6).
    std::size_t digits = 0;
    while (digits < symbol.size() && std::isdigit(static_cast<unsigned char>(symbol[digits])))
        ++digits;
    if (digits > 0 && digits < symbol.size() && symbol[digits] == '.') {
        while (digits < symbol.size() && symbol[digits] == '.')
            ++digits;
        at_ += digits;
        return true;
    }
    at_ = end;
    if (variationDepth_ > 0 || isGlyph(symbol)) return true;
    if (isResult(symbol)) {
        if (!gameOpen_) startGame();
        game_.result = std::string(symbol);
        resultRead_ = true;
        return finishGame();
    }
    return playMove(symbol);
}

bool PgnReader::ensureBoard() {
    if (board_) return true;
    if (game_.startFen.empty()) {
        board_ = std::make_unique<logic::Board>(nullptr, nullptr);
        return true;
    }
    std::string problem;
    board_.reset(logic::Board::fromFen(game_.startFen, nullptr, nullptr, &problem, game_.chess960));
    return board_ != nullptr || fail(fenLine_, "the FEN tag sets up no position: " + problem);
}

bool PgnReader::playMove(std::string_view symbol) {
    if (!gameOpen_) startGame();
    hasMovetext_ = true;
    if (!ensureBoard()) return false;
    std::unique_ptr<logic::Move> move(logic::readSan(*board_, symbol));
    if (!move) {
        const std::string side = logic::isWhite(board_->sideToMove) ? "white" : "black";
        return fail(line_, quoted(symbol) + " is no legal move of " + side + " at move " +
                               std::to_string(board_->fullmoveNumber()));
    }
    game_.moves.push_back(move->toProtocolString());
    move->execute(*board_);
    board_->pushMove(move.release());
    return true;
}

bool PgnReader::finishGame() {
    if (!ensureBoard()) return false;
    // A game cut off before its result keeps the one its tag gives.
    if (!resultRead_) {
        for (const PgnTag& tag : game_.tags)
            if (tag.name == "Result" && isResult(tag.value)) game_.result = tag.value;
    }
    games_.push_back(std::move(game_));
    gameOpen_ = false;
    hasMovetext_ = false;
    board_.reset();
    return true;
}

}  // namespace

std::optional<std::vector<PgnRecord>> readPgn(std::string_view text, PgnError& error) {
    return PgnReader(text).read(error);
}

}  // namespace korvalen::app
