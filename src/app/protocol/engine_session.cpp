#include "app/protocol/engine_session.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/protocol/protocol_position.h"
#include "engine/hash_table.h"
#include "engine/opening_book.h"
#include "logic/board.h"
#include "logic/cpu_player.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/number_text.h"

namespace korvalen::app {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The value that the text gives the option, or nothing when it does not fit the option.
std::optional<OptionValue> readValue(const EngineOption& option, std::string_view text) {
    OptionValue value;
    switch (option.type) {
        case OptionType::Check:
            // XBoard sends a check as 1 or 0.
            if (sameName(text, "true") || text == "1") {
                value.check = true;
            } else if (!sameName(text, "false") && text != "0") {
                return std::nullopt;
            }
            break;
        case OptionType::Spin: {
            // Held within the range, as front ends expect of a spin; a fraction is dropped.
            std::optional<std::int64_t> number =
                logic::readDecimal(text, 1, {option.min, option.max});
            if (!number) return std::nullopt;
            value.spin = *number;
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

}  // namespace

EngineSession::EngineSession(InputReader& input, std::ostream& out, const SearchCaps& caps)
    : input_(input),
      out_(out),
      caps_(caps),
      engine_(std::make_unique<logic::CPUPlayer>(logic::WHITE, caps.maxDepth, true)),
      position_(std::make_unique<ProtocolPosition>()) {
    logic::logEnabled = false;
    engine_->setBoard(&position_->board());
    engine_->setStopPoll([this] { return input_.poll(); });
    options_ = declareOptions();
    loadBook();
}

EngineSession::~EngineSession() = default;

std::vector<EngineOption> EngineSession::declareOptions() {
    return {
        {"OwnBook",
         OptionType::Check,
         "true",
         0,
         0,
         {},
         [this](const OptionValue& value) { engine_->setUseBook(value.check); }},
        // The full search's table; the classic one takes the size when its search is chosen,
        // as many buckets as fit, up to its largest.
        {"Hash",
         OptionType::Spin,
         std::to_string(engine::HashTable::DEFAULT_MEGABYTES),
         1,
         static_cast<std::int64_t>(engine::HashTable::MAX_MEGABYTES),
         {},
         [this](const OptionValue& value) {
             engine_->resizeTable(static_cast<std::size_t>(value.spin));
         }},
        // The default names the book that is looked for everywhere (book_location.h); a front
        // end that sends every option with its default keeps that search.
        {"BookFile",
         OptionType::File,
         engine::OpeningBook::defaultPath,
         0,
         0,
         {},
         [this](const OptionValue& value) {
             bookFile_ = value.text == engine::OpeningBook::defaultPath ? "" : value.text;
             loadBook();
         }},
        {"Search",
         OptionType::Combo,
         "full",
         0,
         0,
         {"full", "classic"},
         [this](const OptionValue& value) {
             engine_->setSearchKind(value.text == "full" ? logic::SearchKind::Full
                                                         : logic::SearchKind::Classic);
         }},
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
    };
}

bool EngineSession::nextLine(std::string& line) {
    return input_.nextLine(line);
}

void EngineSession::say(const std::string& line) {
    out_ << line << '\n' << std::flush;
}

bool EngineSession::setOption(std::string_view name, std::string_view value) {
    auto option = std::find_if(options_.begin(), options_.end(),
                               [&](const EngineOption& o) { return sameName(o.name, name); });
    if (option == options_.end()) return false;
    std::optional<OptionValue> read = readValue(*option, value);
    if (!read) return false;
    option->apply(*read);
    return true;
}

logic::Board& EngineSession::board() {
    return position_->board();
}

void EngineSession::setPosition(std::unique_ptr<ProtocolPosition> position) {
    position_ = std::move(position);
    engine_->setBoard(&position_->board());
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

void EngineSession::loadBook() {
    // A missing or damaged book only means the engine searches from the first move.
    if (bookFile_.empty())
        engine::OpeningBook::loadDefault();
    else
        engine::OpeningBook::load(bookFile_);
}

void EngineSession::setReporter(std::function<void(const engine::SearchReport&)> reporter) {
    engine_->setReporter(std::move(reporter));
}

std::unique_ptr<logic::Move> EngineSession::think(engine::SearchLimits limits,
                                                  SearchInput::Rule rule) {
    input_.beginSearch(std::move(rule));
    return std::unique_ptr<logic::Move>(engine_->think(caps_.applyTo(limits)));
}

}  // namespace korvalen::app
