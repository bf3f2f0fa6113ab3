/*
 * Answers the words typed at the move prompt through one table that pairs each word with its help
 * lines and its function. runConsoleCommand finds the word and calls the function, which reads the
 * rest of its line from the input if it takes any, acts on the game and prints the answer. What it
 * returns tells the console whether to show the board again. Settings are read in full before the
 * game is touched, so a wrong value changes nothing.
 */
#include "app/console_command.h"

#include <ctime>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/analyse_command.h"
#include "app/engine_clock.h"
#include "app/game.h"
#include "app/game_annotation.h"
#include "app/pgn.h"
#include "app/score_plot.h"
#include "app/text_file.h"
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

// What a person may set the engine's clock to: a day a move, a thousand moves to a control,
// a hundred hours, an hour's increment.
constexpr std::int64_t MOST_MOVE_SECONDS = 86'400;
constexpr std::int64_t MOST_CONTROL_MOVES = 1000;
// With the 59 seconds that may follow, the longest control is 6000 * 60 + 59 = 360059 seconds,
// which fits the int that EngineClock takes.
constexpr std::int64_t MOST_CONTROL_MINUTES = 6000;
constexpr std::int64_t MOST_INCREMENT_SECONDS = 3600;

// Declared ahead because the table below names this function, while its body walks the table and
// so has to come after it.
AfterCommand help(CommandContext);

// The board is shown again only if something was taken back; otherwise the position on the screen
// still holds.
AfterCommand undo(CommandContext context) {
    if (!context.game.takeBackTurn()) {
        std::cout << "Nothing to take back.\n";
        return AfterCommand::Prompt;
    }
    return AfterCommand::ShowBoard;
}

// The time limits of a hint are passed through the program's caps before the search. A null move
// means there is nothing to suggest, which is an answer and not an error.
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
    std::string problem;
    if (writeTextFile(path, text, problem)) return true;
    std::cerr << "Cannot write the game to " << path << ": " << problem << '\n';
    return false;
}

// The date is that of the moment the header is made, not of the game's start; the result is the
// one the game has at that moment.
PgnHeader header(Game& game) {
    return {game.playerName(logic::WHITE), game.playerName(logic::BLACK),
            pgnDate(std::time(nullptr)), game.resultText()};
}

// The path is the whole rest of the line, so it may contain blanks. The text goes to the screen
// without a path; with one, success is told here and failure by writeFile.
AfterCommand pgn(CommandContext context) {
    const std::string path = context.input.readRestOfLine();
    Game& game = context.game;
    const std::string text = writePgn(header(game), game.moveTexts());
    if (path.empty())
        std::cout << text;
    else if (writeFile(path, text))
        std::cout << "Game saved to " << path << ".\n";
    return AfterCommand::Prompt;
}

// Builds in memory the same kind of record that a PGN file would give and has it annotated, so the
// game being played is left as it is. The prompt comes back when the last position is done, since
// no progress or stop function is handed over.
AfterCommand analyse(CommandContext context) {
    const std::string rest = context.input.readRestOfLine();
    play::AnalysisLimits limits;
    limits.millisPerPosition = DEFAULT_ANALYSIS_MILLIS;
    if (!rest.empty()) {
        const std::optional<std::int64_t> millis =
            logic::readNumber(rest, {1, MOST_ANALYSIS_MILLIS});
        if (!millis) {
            std::cout << "The analysis takes the milliseconds for each position, from 1 to "
                      << MOST_ANALYSIS_MILLIS << " (" << DEFAULT_ANALYSIS_MILLIS
                      << " without a number).\n";
            return AfterCommand::Prompt;
        }
        limits.millisPerPosition = *millis;
    }
    // Depth and nodes come under the program's caps here too, as in runAnalyse; the time is the
    // person's choice.
    limits.maxDepth = std::min(limits.maxDepth, context.caps.maxDepth);
    limits.maxNodes = context.caps.maxNodes;
    Game& game = context.game;
    PgnRecord record;
    // One header serves both the tags and the result, so the two cannot disagree.
    const PgnHeader gameHeader = header(game);
    record.tags = gameTags(gameHeader);
    record.moves = game.moveTexts();
    record.result = gameHeader.result;
    // A game without moves is turned away before the count is announced and the search begins.
    if (record.moves.empty()) {
        std::cout << "No move to analyse yet.\n";
        return AfterCommand::Prompt;
    }
    // One position more than moves, as the start counts too: 40 moves make 41 positions, about 41
    // seconds at 1000 ms each.
    std::cout << "Analysing the " << record.moves.size() + 1 << " positions of the game, "
              << limits.millisPerPosition << " ms each.\n"
              << std::flush;
    const AnnotatedGame annotated = annotateGame(record, limits);
    std::cout << writePgn(annotated.record) << scorePlotText(annotated.curve) << annotated.summary
              << '\n';
    return AfterCommand::Prompt;
}

// Minutes, or minutes and seconds (5, 0:30, 2:15), in seconds.
std::optional<std::int64_t> readMinutes(const std::string& text) {
    // Without a colon `colon` is npos, and substr(0, npos) is the whole text, so one call reads
    // the minutes of both forms. For 2:15 the parts are 2 and 15, giving 2 * 60 + 15 = 135.
    // Seconds of 60 or more are refused, not carried into the minutes.
    const std::size_t colon = text.find(':');
    const std::optional<std::int64_t> minutes =
        logic::readNumber(text.substr(0, colon), {0, MOST_CONTROL_MINUTES});
    if (!minutes) return std::nullopt;
    if (colon == std::string::npos) return *minutes * 60;
    const std::optional<std::int64_t> seconds = logic::readNumber(text.substr(colon + 1), {0, 59});
    if (!seconds) return std::nullopt;
    return *minutes * 60 + *seconds;
}

// SECONDS a move, or MOVES MINUTES INCREMENT.
std::optional<EngineClock> readClock(const std::vector<std::string>& words) {
    // The number of words decides the form, so two words, or more than three, match none. "10" is
    // ten seconds a move; "40 5 0" is 40 moves in 300 seconds without increment; "0 2:15 1" is the
    // whole game in 135 seconds with 1 added a move.
    if (words.size() == 1) {
        const std::optional<std::int64_t> seconds =
            logic::readNumber(words[0], {1, MOST_MOVE_SECONDS});
        if (seconds) return EngineClock::moveTime(static_cast<int>(*seconds));
        return std::nullopt;
    }
    if (words.size() != 3) return std::nullopt;
    const std::optional<std::int64_t> moves = logic::readNumber(words[0], {0, MOST_CONTROL_MOVES});
    const std::optional<std::int64_t> base = readMinutes(words[1]);
    const std::optional<std::int64_t> increment =
        logic::readNumber(words[2], {0, MOST_INCREMENT_SECONDS});
    // No time at all would leave the engine none to think.
    if (!moves || !base || !increment || *base + *increment == 0) return std::nullopt;
    return EngineClock::control(static_cast<int>(*moves), static_cast<int>(*base),
                                static_cast<int>(*increment));
}

// Without words it only tells the clock in force. Otherwise the line is split at blanks and read
// by readClock, and the game gets the new clock once all of it has been understood. The answer is
// the clock's own description, so the person sees how the words were taken.
AfterCommand time(CommandContext context) {
    std::istringstream line(context.input.readRestOfLine());
    std::vector<std::string> words;
    for (std::string word; line >> word;)
        words.push_back(word);
    if (words.empty()) {
        std::cout << context.game.engineClock().description() << '\n';
        return AfterCommand::Prompt;
    }
    const std::optional<EngineClock> clock = readClock(words);
    if (!clock) {
        std::cout << "The clock is set by time SECONDS (for each move) or time MOVES MINUTES "
                     "INCREMENT (0 moves: the whole game); it stays as it was.\n";
        return AfterCommand::Prompt;
    }
    context.game.setEngineClock(*clock);
    std::cout << clock->description() << '\n';
    return AfterCommand::Prompt;
}

// The bounds come from the engine and serve for both the check and the message. The number is
// turned into a strength only after it has passed.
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
    // Shared ownership lets the tables live on in the settings after this function ends. Without a
    // path the pointer stays empty, and handing over those settings is what turns the tables off.
    if (!path.empty()) tablebases.tables = std::make_shared<engine::full::Tablebases>(path);
    context.game.setEngineTablebases(tablebases);
    if (path.empty())
        std::cout << "No endgame tables.\n";
    else
        std::cout << tablebases.tables->summary() << ".\n";
    return AfterCommand::Prompt;
}

// An empty summary marks an unused place in a command's list and is not printed. An empty usage
// with a summary carries on the line above, as the second line of analyse does.
struct HelpLine {
    std::string_view usage;
    std::string_view summary;
};

// One row of the table. The array has room for three forms, as many as time needs; a command with
// more needs a larger array.
struct ConsoleCommand {
    std::string_view token;
    // As many lines as the command has forms; the rest empty.
    HelpLine help[3];
    AfterCommand (*run)(CommandContext);
};

// A row here is enough to make a command both work and appear in the help, in this order. A token
// must not be a text that could be a move, as it would hide that move, nor quit, which the console
// takes before it looks here.
constexpr ConsoleCommand commands[] = {
    {"help", {{"help", "this list"}}, help},
    {"undo",
     {{"undo", "take back your last move and the engine's reply (in hh: the last move)"}},
     undo},
    {"hint", {{"hint", "the move the engine would play here"}}, hint},
    {"fen", {{"fen", "the position as FEN"}}, fen},
    {"pgn", {{"pgn [FILE]", "the game so far as PGN, on the screen or into FILE"}}, pgn},
    {"analyse",
     {{"analyse [MS]",
       "the game so far searched, MS milliseconds a position (1000): the engine's scores,"},
      {"", "?!, ? and ?? for the moves that lost much, better lines, and the score's curve"}},
     analyse},
    {"level",
     {{"level N", "the engine's strength, from 1 to 20 (20, as at the start: full)"}},
     level},
    {"time",
     {{"time", "the engine's clock (at the start 40 moves in 5 minutes)"},
      {"time S", "the engine thinks S seconds a move"},
      {"time M N I", "M moves (0: the whole game) in N minutes (or N:SS), I seconds added a move"}},
     time},
    {"syzygy",
     {{"syzygy PATH",
       "the engine's Syzygy endgame tables, from the folders of PATH (none without it)"}},
     syzygy},
};

// A usage must not be longer than COLUMN: the subtraction is unsigned, and a negative difference
// would become a huge count. The longest now, "analyse [MS]", has 12 characters and gets 2 blanks.
void helpLine(std::string_view usage, std::string_view summary) {
    constexpr std::size_t COLUMN = 14;
    std::cout << usage << std::string(COLUMN - usage.size(), ' ') << summary << '\n';
}

// Moves and quit are written out by hand because they have no row in the table: the console deals
// with them itself.
AfterCommand help(CommandContext) {
    helpLine("e2e4", "a move: origin, then destination; castling as the king's move, e1g1 or e1c1");
    helpLine("e7e8n", "a promotion, with the new piece's letter (q, r, b, n; a queen without one)");
    for (const ConsoleCommand& command : commands)
        for (const HelpLine& line : command.help)
            if (!line.summary.empty()) helpLine(line.usage, line.summary);
    helpLine("quit", "leave the program");
    return AfterCommand::Prompt;
}

}  // namespace

// The token must match exactly, case included, so "Undo" finds nothing and is then tried as a
// move.
std::optional<AfterCommand> runConsoleCommand(const std::string& token, CommandContext context) {
    for (const ConsoleCommand& command : commands)
        if (command.token == token) return command.run(context);
    return std::nullopt;
}

}  // namespace korvalen::app
