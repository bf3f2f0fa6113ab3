#include "app/console_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <string_view>

#include "app/game.h"
#include "app/pgn.h"
#include "engine/full/tablebase/tablebase_settings.h"
#include "engine/strength.h"
#include "logic/board.h"
#include "logic/move.h"
#include "logic/number_text.h"

namespace korvalen::app {

namespace {

// A hint is asked for at the prompt, where the person waits for it: a short search will do.
constexpr std::int64_t HINT_SOFT_MILLIS = 1000;
constexpr std::int64_t HINT_HARD_MILLIS = 2000;

AfterCommand help(CommandContext);

AfterCommand undo(CommandContext context) {
    if (!context.game.takeBackTurn()) {
        std::cout << "Nothing to take back.\n";
        return AfterCommand::Prompt;
    }
    return AfterCommand::ShowBoard;
}

AfterCommand hint(CommandContext context) {
    engine::SearchLimits limits;
    limits.softMillis = HINT_SOFT_MILLIS;
    limits.hardMillis = HINT_HARD_MILLIS;
    std::unique_ptr<logic::Move> move = context.game.hint(context.caps.applyTo(limits));
    if (move)
        std::cout << "Hint: " << move->toProtocolString() << '\n';
    else
        std::cout << "No move to suggest.\n";
    return AfterCommand::Prompt;
}

AfterCommand fen(CommandContext context) {
    std::cout << context.game.board()->toFen() << '\n';
    return AfterCommand::Prompt;
}

// Writes the whole text or says on the error stream why it could not.
bool writeFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int error = errno;
    if (file != nullptr && std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        std::cerr << "Cannot write the game to " << path << ": " << std::strerror(error) << '\n';
    return written;
}

AfterCommand pgn(CommandContext context) {
    const std::string path = context.input.readRestOfLine();
    Game& game = context.game;
    const PgnHeader header{game.playerName(logic::WHITE), game.playerName(logic::BLACK),
                           pgnDate(std::time(nullptr)), game.resultText()};
    const std::string text = writePgn(header, game.moveTexts());
    if (path.empty())
        std::cout << text;
    else if (writeFile(path, text))
        std::cout << "Game saved to " << path << ".\n";
    return AfterCommand::Prompt;
}

AfterCommand level(CommandContext context) {
    const std::optional<std::int64_t> level =
        logic::readNumber(context.input.readRestOfLine(), {engine::MIN_LEVEL, engine::MAX_LEVEL});
    if (!level) {
        std::cout << "The level is a number from " << engine::MIN_LEVEL << " to "
                  << engine::MAX_LEVEL << "; it stays as it was.\n";
        return AfterCommand::Prompt;
    }
    context.game.setEngineStrength(engine::strengthForLevel(static_cast<int>(*level)));
    std::cout << "Level " << *level << ".\n";
    return AfterCommand::Prompt;
}

// The Syzygy tables in the folders of the path, or none without one.
AfterCommand syzygy(CommandContext context) {
    const std::string path = context.input.readRestOfLine();
    engine::full::TablebaseSettings tablebases;
    if (!path.empty()) tablebases.tables = std::make_shared<engine::full::Tablebases>(path);
    context.game.setEngineTablebases(tablebases);
    if (path.empty())
        std::cout << "No endgame tables.\n";
    else
        std::cout << tablebases.tables->summary() << ".\n";
    return AfterCommand::Prompt;
}

struct ConsoleCommand {
    std::string_view token;
    std::string_view usage;
    std::string_view summary;
    AfterCommand (*run)(CommandContext);
};

constexpr ConsoleCommand commands[] = {
    {"help", "help", "this list", help},
    {"undo", "undo", "take back your last move and the engine's reply (in hh: the last move)",
     undo},
    {"hint", "hint", "the move the engine would play here", hint},
    {"fen", "fen", "the position as FEN", fen},
    {"pgn", "pgn [FILE]", "the game so far as PGN, on the screen or into FILE", pgn},
    {"level", "level N", "the engine's strength, from 1 to 20 (20, as at the start: full)", level},
    {"syzygy", "syzygy PATH",
     "the engine's Syzygy endgame tables, from the folders of PATH (none without it)", syzygy},
};

void helpLine(std::string_view usage, std::string_view summary) {
    constexpr std::size_t COLUMN = 12;
    std::cout << usage << std::string(COLUMN - usage.size(), ' ') << summary << '\n';
}

AfterCommand help(CommandContext) {
    helpLine("e2e4", "a move: origin, then destination; castling as the king's move, e1g1 or e1c1");
    helpLine("e7e8n", "a promotion, with the new piece's letter (q, r, b, n; a queen without one)");
    for (const ConsoleCommand& command : commands)
        helpLine(command.usage, command.summary);
    helpLine("quit", "leave the program");
    return AfterCommand::Prompt;
}

}  // namespace

std::optional<AfterCommand> runConsoleCommand(const std::string& token, CommandContext context) {
    for (const ConsoleCommand& command : commands)
        if (command.token == token) return command.run(context);
    return std::nullopt;
}

}  // namespace korvalen::app
