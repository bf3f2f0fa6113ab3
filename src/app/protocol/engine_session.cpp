#include "app/protocol/engine_session.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include "app/protocol/input_notice.h"
#include "app/protocol/protocol_position.h"
#include "engine/book/opening_book.h"
#include "engine/full/nnue/built_in_network.h"
#include "engine/full/search/search.h"
#include "engine/full/search/search_parameters.h"
#include "logic/board.h"
#include "logic/clock.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/number_text.h"
#include "logic/perft.h"
#include "logic/piece.h"
#include "logic/played_line.h"
#include "play/cpu_player.h"

namespace korvalen::app {

namespace {

const char* const NETWORK_CHOICE = "network";
const char* const HAND_WRITTEN_CHOICE = "hand-written";
const char* const BUILT_IN_NETWORK = "built-in";
// What SyzygyPath holds when it names no folder.
const char* const NO_TABLEBASES = "<empty>";

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The number a spin's text asks for, before it is held within the option's range.
std::optional<std::int64_t> readSpin(std::string_view text) {
    return logic::readDecimal(
        text, 1,
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()});
}

// The value that the text gives the option, or nothing when it does not fit the option.
std::optional<OptionValue> readValue(const EngineOption& option, std::string_view text) {
    OptionValue value;
    switch (option.type) {
        case OptionType::Check:
            // XBoard front ends send 1 and 0.
            if (sameName(text, "true") || text == "1") {
                value.check = true;
            } else if (!sameName(text, "false") && text != "0") {
                return std::nullopt;
            }
            break;
        case OptionType::Spin: {
            // Held within the range, as front ends expect of a spin; a fraction is dropped.
            std::optional<std::int64_t> number = readSpin(text);
            if (!number) return std::nullopt;
            value.spin = std::clamp(*number, option.min, option.max);
            break;
        }
        case OptionType::Combo: {
            auto choice = std::find_if(option.choices.begin(), option.choices.end(),
                                       [&](const std::string& c) { return sameName(c, text); });
            if (choice == option.choices.end()) return std::nullopt;
            value.text = *choice;
            break;
        }
        case OptionType::String:
        case OptionType::File:
            value.text = text;
            break;
        case OptionType::Button:
            break;
    }
    return value;
}

// What the option takes, for a sentence that refuses a value: "true or false", "a number from
// 1 to 1024", "full or classic".
std::string valuesTaken(const EngineOption& option) {
    switch (option.type) {
        case OptionType::Check:
            return "true or false";
        case OptionType::Spin:
            return numberRange(option.min, option.max);
        case OptionType::Combo: {
            std::string text;
            for (std::size_t i = 0; i < option.choices.size(); ++i) {
                if (i > 0) text += i + 1 == option.choices.size() ? " or " : ", ";
                text += option.choices[i];
            }
            return text;
        }
        default:
            return "any text";
    }
}

}  // namespace

EngineSession::EngineSession(InputReader& input, std::ostream& out, const SearchCaps& caps)
    : input_(input),
      out_(out),
      caps_(caps),
      engine_(std::make_unique<korvalen::play::CPUPlayer>(logic::WHITE, caps.maxDepth, true)),
      position_(std::make_unique<ProtocolPosition>()),
      network_(engine::full::builtInNetwork()),
      networkFile_(BUILT_IN_NETWORK) {
    engine_->setLog(log_);
    engine_->setBoard(&position_->board());
    engine_->setBook(&book_);
    engine_->setStopPoll([this] { return input_.poll(); });
    // A search may follow a line past a move that is not legal (into the loss of a king, say):
    // the line is cut there, so that a front end is only ever shown legal moves. The searches
    // report between iterations, with the board in the position searched.
    engine_->setReporter([this](const engine::SearchReport& report) {
        tellTableProblems();
        engine::SearchReport legal = report;
        legal.pv.resize(logic::legalLength(board(), report.pv));
        if (!legal.lowerBound && !legal.upperBound) lastPv_ = legal.pv;
        legal.pv = position_->lineText(legal.pv);
        if (reporter_) reporter_(legal);
    });
    options_ = declareOptions();
    offerSearchParameters(options_);
    loadBook();
    applyEvaluation();
}

EngineSession::~EngineSession() = default;

// One spin option for each search parameter a tuning build lets games set; none otherwise.
void EngineSession::offerSearchParameters(std::vector<EngineOption>& options) {
    for (const engine::full::SearchParameter& parameter : engine::full::tunableSearchParameters()) {
        const std::string name(parameter.name);
        options.push_back({name,
                           OptionType::Spin,
                           std::to_string(parameter.defaultValue),
                           parameter.min,
                           parameter.max,
                           {},
                           [name](const OptionValue& value) {
                               engine::full::setSearchParameter(name, static_cast<int>(value.spin));
                           }});
    }
}

std::vector<EngineOption> EngineSession::declareOptions() {
    return {
        {"OwnBook",
         OptionType::Check,
         "true",
         0,
         0,
         {},
         [this](const OptionValue& value) {
             useBook_ = value.check;
             engine_->setUseBook(useBook_);
         }},
        // The table of the search in use, taken at once; a search chosen later is made with the
        // same size (the classic one with as many buckets as fit, up to its largest).
        {"Hash",
         OptionType::Spin,
         std::to_string(engine::full::TranspositionTable::DEFAULT_MEGABYTES),
         1,
         static_cast<std::int64_t>(engine::full::TranspositionTable::MAX_MEGABYTES),
         {},
         [this](const OptionValue& value) { resizeTable(value.spin); }},
        {"Threads",
         OptionType::Spin,
         "1",
         1,
         engine::full::Search::MAX_THREADS,
         {},
         [this](const OptionValue& value) { engine_->setThreads(static_cast<int>(value.spin)); }},
        {"MultiPV",
         OptionType::Spin,
         "1",
         1,
         engine::full::Search::MAX_LINES,
         {},
         [this](const OptionValue& value) { engine_->setLines(static_cast<int>(value.spin)); }},
        // The default names the book that is looked for everywhere (engine/book/location.h); a
        // front end that sends every option with its default keeps that search.
        {"BookFile",
         OptionType::File,
         engine::book::OpeningBook::defaultPath,
         0,
         0,
         {},
         [this](const OptionValue& value) {
             bookFile_ = value.text == engine::book::OpeningBook::defaultPath ? "" : value.text;
             loadBook(true);
         }},
        // Off: the book move of the highest weight, the same every time. On: a choice in
        // proportion to the weights, for variety.
        {"BookRandom",
         OptionType::Check,
         "false",
         0,
         0,
         {},
         [this](const OptionValue& value) { book_.setRandomChoice(value.check); }},
        {"Search",
         OptionType::Combo,
         "full",
         0,
         0,
         {"full", "classic"},
         [this](const OptionValue& value) {
             engine_->setSearchKind(value.text == "full" ? korvalen::play::SearchKind::Full
                                                         : korvalen::play::SearchKind::Classic);
         }},
        // The front end says whether it lets the engine ponder; it ponders only when told to
        // (go ponder) and plans its time the same either way, so the setting changes nothing.
        {"Ponder", OptionType::Check, "false", 0, 0, {}, [](const OptionValue&) {}},
        {"Clear Hash",
         OptionType::Button,
         "",
         0,
         0,
         {},
         [this](const OptionValue&) { engine_->clearTable(); }},
        // The names and meaning UCI gives them; XBoard front ends are offered the same.
        {"UCI_LimitStrength",
         OptionType::Check,
         "false",
         0,
         0,
         {},
         [this](const OptionValue& value) {
             limitStrength_ = value.check;
             applyStrength();
         }},
        {"UCI_Elo",
         OptionType::Spin,
         std::to_string(engine::MAX_ELO),
         engine::MIN_ELO,
         engine::MAX_ELO,
         {},
         [this](const OptionValue& value) {
             elo_ = static_cast<int>(value.spin);
             applyStrength();
         }},
        // Fischer random chess: castling fields of its FENs, castling as the king taking its
        // own rook.
        {"UCI_Chess960",
         OptionType::Check,
         "false",
         0,
         0,
         {},
         [this](const OptionValue& value) {
             setCastlingNotation(value.check ? CastlingNotation::KingTakesRook
                                             : CastlingNotation::KingMove);
         }},
        // Taken off every budget of a clock by the drivers' time management.
        {"Move Overhead",
         OptionType::Spin,
         std::to_string(DEFAULT_MOVE_OVERHEAD_MILLIS),
         0,
         MOST_MOVE_OVERHEAD_MILLIS,
         {},
         [this](const OptionValue& value) { moveOverheadMillis_ = value.spin; }},
        {"UCI_ShowWDL",
         OptionType::Check,
         "false",
         0,
         0,
         {},
         [this](const OptionValue& value) { showWdl_ = value.check; }},
        // The full search's evaluation: the network, or the hand-written terms.
        {"Evaluation",
         OptionType::Combo,
         NETWORK_CHOICE,
         0,
         0,
         {NETWORK_CHOICE, HAND_WRITTEN_CHOICE},
         [this](const OptionValue& value) {
             useNetwork_ = value.text == NETWORK_CHOICE;
             applyEvaluation();
         }},
        // Another network than the one built into the program; the default names that one.
        {"EvalFile",
         OptionType::File,
         BUILT_IN_NETWORK,
         0,
         0,
         {},
         [this](const OptionValue& value) { loadNetwork(value.text); }},
        // Syzygy endgame tables: the folders that hold them, separated as the system separates
        // the folders of a path; from what remaining depth and up to how many men the search
        // probes them; and whether a win the fifty-move rule spoils counts as a draw.
        {"SyzygyPath",
         OptionType::String,
         NO_TABLEBASES,
         0,
         0,
         {},
         [this](const OptionValue& value) { loadTablebases(value.text); }},
        {"SyzygyProbeDepth",
         OptionType::Spin,
         std::to_string(engine::full::DEFAULT_PROBE_DEPTH),
         1,
         engine::full::MOST_PROBE_DEPTH,
         {},
         [this](const OptionValue& value) {
             tablebases_.probeDepth = static_cast<int>(value.spin);
             engine_->setTablebases(tablebases_);
         }},
        {"Syzygy50MoveRule",
         OptionType::Check,
         "true",
         0,
         0,
         {},
         [this](const OptionValue& value) {
             tablebases_.fiftyMoveRule = value.check;
             engine_->setTablebases(tablebases_);
         }},
        {"SyzygyProbeLimit",
         OptionType::Spin,
         std::to_string(engine::full::MOST_TABLE_MEN),
         0,
         engine::full::MOST_TABLE_MEN,
         {},
         [this](const OptionValue& value) {
             tablebases_.probeLimit = static_cast<int>(value.spin);
             engine_->setTablebases(tablebases_);
         }},
    };
}

bool EngineSession::nextLine(std::string& line) {
    return input_.nextLine(line);
}

void EngineSession::say(const std::string& line) {
    out_ << line << '\n' << std::flush;
}

bool EngineSession::setOption(std::string_view name, std::string_view value, std::string* refusal) {
    auto option = std::find_if(options_.begin(), options_.end(),
                               [&](const EngineOption& o) { return sameName(o.name, name); });
    if (option == options_.end()) {
        if (refusal) *refusal = "no option named " + printable(name);
        return false;
    }
    std::optional<OptionValue> read = readValue(*option, value);
    if (!read) {
        if (refusal) *refusal = refusedValue(option->name, value, valuesTaken(*option));
        return false;
    }
    // A number outside the range is taken at its nearer end: the user learns which.
    if (option->type == OptionType::Spin && readSpin(value) != read->spin && notice_)
        notice_(heldValue(option->name, value, read->spin, valuesTaken(*option)));
    option->apply(*read);
    return true;
}

void EngineSession::resizeTable(std::int64_t megabytes) {
    if (caps_.maxTableMegabytes > 0) megabytes = std::min(megabytes, caps_.maxTableMegabytes);
    const std::size_t asked = static_cast<std::size_t>(megabytes);
    // More than the machine should give, or than it gave: the user learns what the engine has.
    const std::size_t taken = engine_->resizeTable(asked);
    if (taken != asked && notice_) notice_("Hash: " + std::to_string(taken) + " MB");
}

void EngineSession::loadTablebases(const std::string& path) {
    const bool none = path.empty() || path == NO_TABLEBASES;
    tablebases_.tables = none ? nullptr : std::make_shared<engine::full::Tablebases>(path);
    engine_->setTablebases(tablebases_);
    if (none || !notice_) return;
    notice_(tablebases_.tables->summary());
}

void EngineSession::tellTableProblems() {
    if (!tablebases_.tables) return;
    for (const std::string& problem : tablebases_.tables->takeProblems())
        if (notice_) notice_(problem + "; the engine plays on without it");
}

logic::Board& EngineSession::board() {
    return position_->board();
}

const logic::Board& EngineSession::board() const {
    return position_->board();
}

void EngineSession::setPosition(std::unique_ptr<ProtocolPosition> position) {
    position_ = std::move(position);
    engine_->setBoard(&position_->board());
    engine_->setBook(&book_);
}

void EngineSession::setCastlingNotation(CastlingNotation notation) {
    notation_ = notation;
    position_->setNotation(notation);
}

std::unique_ptr<ProtocolPosition> EngineSession::startPosition() const {
    return std::make_unique<ProtocolPosition>(notation_);
}

std::unique_ptr<ProtocolPosition> EngineSession::positionFromFen(const std::string& fen,
                                                                 std::string* error) const {
    return ProtocolPosition::fromFen(fen, error, notation_);
}

std::string EngineSession::moveText(const logic::Move& move) const {
    return position_->text(move);
}

bool EngineSession::play(const std::string& moveText) {
    return position_->play(moveText);
}

void EngineSession::takeBack(int moves) {
    for (int i = 0; i < moves; ++i) {
        std::unique_ptr<logic::Move> move(position_->board().popMove());
        if (!move) return;
    }
}

void EngineSession::forgetGame() {
    engine_->startNewGame();
    loadBook();
}

void EngineSession::applyStrength() {
    engine_->setStrength(limitStrength_ ? engine::strengthForElo(elo_) : engine::Strength{});
}

void EngineSession::loadNetwork(const std::string& file) {
    const bool builtIn = file.empty() || file == BUILT_IN_NETWORK;
    std::string problem;
    std::shared_ptr<const engine::full::Network> loaded =
        builtIn ? engine::full::builtInNetwork() : engine::full::loadNetworkFile(file, problem);
    if (!loaded) {
        if (notice_)
            notice_("the network " + file + " " + problem + "; the engine keeps its " +
                    networkText());
        return;
    }
    network_ = std::move(loaded);
    networkFile_ = builtIn ? BUILT_IN_NETWORK : file;
    if (notice_) notice_(networkText());
    applyEvaluation();
}

std::string EngineSession::networkText() const {
    return "network " + network_->name + " (" + networkFile_ + ")";
}

void EngineSession::applyEvaluation() {
    // Clears the table, whose static scores were the other evaluation's.
    engine_->setNetwork(useNetwork_ ? network_ : nullptr);
}

void EngineSession::loadBook(bool tell) {
    // A missing or damaged book only means the engine searches from the first move.
    if (bookFile_.empty()) {
        book_.loadDefault();
        return;
    }
    std::string problem;
    const bool loaded = book_.load(bookFile_, &problem);
    // Without a sentence of the book's, a load fails only when the file cannot be opened.
    if (!loaded && problem.empty() && tellUnopenedBook_)
        problem = "the book " + bookFile_ + " cannot be opened";
    if (tell && notice_ && !problem.empty()) notice_(problem + "; the engine searches instead");
}

std::optional<engine::full::WinDrawLoss> EngineSession::chancesOf(
    const engine::SearchReport& report) {
    if (!showWdl_) return std::nullopt;
    return engine::full::winDrawLoss(report.centipawns, report.mateInMoves,
                                     engine::full::wdlMaterial(board()));
}

void EngineSession::setReporter(std::function<void(const engine::SearchReport&)> reporter) {
    reporter_ = std::move(reporter);
}

std::unique_ptr<logic::Move> EngineSession::think(engine::SearchLimits limits,
                                                  SearchInput::Rule rule) {
    beginSearch(std::move(rule));
    // The front end names root moves in its notation; the search reads the model's texts.
    for (std::string& text : limits.searchMoves)
        if (std::unique_ptr<logic::Move> move = readMove(board(), text, notation_))
            text = move->toProtocolString();
    std::unique_ptr<logic::Move> best(engine_->think(caps_.applyTo(limits)));
    tellTableProblems();
    return best;
}

bool EngineSession::perft(int depth, SearchInput::Rule rule) {
    input_.beginSearch(std::move(rule));
    return logic::printPerft(board(), depth, true, out_, [this] { return input_.poll(); })
        .has_value();
}

void EngineSession::analyse(SearchInput::Rule rule) {
    engine::SearchLimits limits;
    limits.infinite = true;
    beginSearch(std::move(rule));
    engine_->setUseBook(false);
    std::unique_ptr<logic::Move> unplayed(engine_->think(caps_.applyTo(limits)));
    engine_->setUseBook(useBook_);
    // The program's caps or a forced line can end the search: the analysis still waits.
    input_.waitForStop();
}

void EngineSession::beginSearch(SearchInput::Rule rule) {
    input_.beginSearch(std::move(rule));
    lastPv_.clear();
    searchStart_ = logic::monotonicMillis();
    logic::MoveList moves;
    board().generateLegalMoves(moves, false);
    rootMoves_ = static_cast<int>(moves.size());
    for (logic::Move* move : moves)
        delete move;
}

SearchStatus EngineSession::status() const {
    const engine::RootProgress progress = engine_->progress();
    SearchStatus status;
    status.millis = logic::monotonicMillis() - searchStart_;
    status.nodes = engine_->nodes();
    status.depth = progress.depth;
    status.movesTotal = rootMoves_;
    status.movesLeft = std::max(rootMoves_ - progress.movesSearched, 0);
    return status;
}

void EngineSession::ponderHit(engine::SearchLimits limits) {
    engine_->ponderHit(caps_.applyTo(limits));
}

std::string EngineSession::expectedReply(const logic::Move& best) {
    const std::string bestText = best.toProtocolString();
    if (lastPv_.size() < 2 || lastPv_[0] != bestText || !play(bestText)) return "";
    std::unique_ptr<logic::Move> reply(board().findMoveByText(lastPv_[1]));
    const std::string replyText = reply ? moveText(*reply) : "";
    takeBack(1);
    return replyText;
}

}  // namespace korvalen::app
