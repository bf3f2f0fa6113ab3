// The lines of the XBoard protocol's second version read into their commands, the numbers of
// the clock commands included.
#include "app/protocol/xboard_command.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace korvalen::app::xboard {
namespace {

// Gives a pointer into the command when it holds a Kind and null when it holds another
// alternative, so one call both checks the type and reaches the fields. The pointer is valid only
// while the command lives. A parseCommand result passed in directly lasts to the end of the full
// expression, so a pointer kept for later statements needs a named Command.
template <class Kind>
const Kind* as(const Command& command) {
    return std::get_if<Kind>(&command);
}

TEST(XBoardCommand, LevelReadsMinutesOrMinutesAndSecondsAndFractionalIncrements) {
    struct Case {
        const char* line;
        int movesPerControl;
        std::int64_t baseMillis;
        std::int64_t incrementMillis;
    };
    // The same digits mean different times by position: a plain base is in minutes and the
    // increment in seconds. So 0.5 as a base is 30000 ms but as an increment 500 ms, while 1:05 is
    // 60 + 5 seconds, or 65000 ms. Zero is accepted for the moves and for the increment, and
    // repeated or trailing spaces change nothing.
    const Case cases[] = {
        {"level 40 5 0", 40, 300000, 0},       {"level 40 0:20 0", 40, 20000, 0},
        {"level 0 2 1", 0, 120000, 1000},      {"level 0 0:30 0.5", 0, 30000, 500},
        {"level 40 1:05 0", 40, 65000, 0},     {"level 30 0.5 0", 30, 30000, 0},
        {"level  40   5   0 ", 40, 300000, 0},
    };
    for (const Case& c : cases) {
        const Command command = parseCommand(c.line);
        const Level* level = as<Level>(command);
        ASSERT_NE(level, nullptr) << c.line;
        EXPECT_EQ(level->movesPerControl, c.movesPerControl) << c.line;
        EXPECT_EQ(level->baseMillis, c.baseMillis) << c.line;
        EXPECT_EQ(level->incrementMillis, c.incrementMillis) << c.line;
    }
}

// A known word with a missing, surplus or unreadable argument gives BadArguments, which keeps it
// apart from the Unknown of an unrecognised word. Zero is refused for st, sd and memory, and sd
// and memory take whole numbers where st also takes fractions.
TEST(XBoardCommand, ArgumentsThatDoNotReadAreBadArguments) {
    const char* const lines[] = {
        "level x 5 0",    "level 40 5: 0", "level 40 -1 0",  "level 40 5 -1",  "level 40 5",
        "level 40 5 1.x", "level -40 5 0", "level 40 :30 0", "level 40 5 0 0", "st",
        "st 0",           "st -1",         "st x",           "sd zero",        "sd 0",
        "sd 3.5",         "time soon",     "time",           "memory",         "memory 0",
        "memory 1.5",     "memory lots",
    };
    for (const std::string line : lines) {
        const Command command = parseCommand(line);
        const BadArguments* bad = as<BadArguments>(command);
        ASSERT_NE(bad, nullptr) << line;
        // The whole line comes back, arguments included, whereas Unknown carries just the first
        // word.
        EXPECT_EQ(bad->line, line) << line;
    }
}

TEST(XBoardCommand, ClockNumbers) {
    EXPECT_EQ(as<MoveTime>(parseCommand("st 5"))->millis, 5000);
    EXPECT_EQ(as<MoveTime>(parseCommand("st 0.25"))->millis, 250);
    EXPECT_EQ(as<Depth>(parseCommand("sd 7"))->plies, 7);
    EXPECT_EQ(as<Memory>(parseCommand("memory 64"))->megabytes, 64);
    // The time command counts hundredths of a second, so 2000 becomes 2000 * 10 = 20000 ms, while
    // st counts seconds.
    EXPECT_EQ(as<EngineTime>(parseCommand("time 2000"))->millis, 20000);
    // A negative time is a valid reading here, unlike for st, since a clock can run past zero.
    EXPECT_EQ(as<EngineTime>(parseCommand("time -35"))->millis, -350);
    // However long a time a front end names, it stays a number the clock can count with.
    EXPECT_GT(as<EngineTime>(parseCommand("time 99999999999999999999999"))->millis, 0);
}

TEST(XBoardCommand, WordsAndBareMoves) {
    EXPECT_TRUE(as<NewGame>(parseCommand("new")));
    EXPECT_TRUE(as<Quit>(parseCommand("  quit  ")));
    EXPECT_TRUE(as<MoveNow>(parseCommand("?")));
    // Both words share one type and differ in the count: undo takes back one side's move, remove
    // one of each side.
    EXPECT_EQ(as<TakeBack>(parseCommand("undo"))->moves, 1);
    EXPECT_EQ(as<TakeBack>(parseCommand("remove"))->moves, 2);
    EXPECT_TRUE(as<Post>(parseCommand("post"))->on);
    EXPECT_FALSE(as<Post>(parseCommand("nopost"))->on);
    EXPECT_TRUE(as<Ponder>(parseCommand("hard"))->on);
    EXPECT_FALSE(as<Ponder>(parseCommand("easy"))->on);
    EXPECT_TRUE(as<Result>(parseCommand("result 1-0 {White mates}")));
    EXPECT_TRUE(as<Analyze>(parseCommand("analyze")));
    EXPECT_TRUE(as<ExitAnalysis>(parseCommand("exit")));
    EXPECT_TRUE(as<StatusRequest>(parseCommand(".")));
    EXPECT_TRUE(as<Hint>(parseCommand("hint")));
    // The number stays text, so it can be echoed exactly as it came.
    EXPECT_EQ(as<Ping>(parseCommand("ping 7"))->number, "7");
    EXPECT_EQ(as<SetBoard>(parseCommand("setboard 8/8/8/8/8/8/8/8 w - - 0 1"))->fen,
              "8/8/8/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(as<UserMove>(parseCommand("usermove e7e8q"))->move, "e7e8q");
    // A bare move gives the same command as one after usermove, so callers handle a single type.
    EXPECT_EQ(as<UserMove>(parseCommand("e2e4"))->move, "e2e4");
    // Blank lines and words that are recognised but need no action end here rather than in
    // Unknown.
    for (const char* line : {"", "   ", "otim 1000", "random", "accepted ping"})
        EXPECT_TRUE(as<NoAction>(parseCommand(line))) << line;
    // option NAME=VALUE, the value as it stands; a button has none.
    const struct {
        const char* line;
        const char* name;
        const char* value;
    } options[] = {{"option BookFile=/my books/book", "BookFile", "/my books/book"},
                   {"option Hash=16", "Hash", "16"},
                   {"option Clear Hash", "Clear Hash", ""}};
    // The name runs up to the equals sign, not to the first space, so "Clear Hash" stays whole.
    for (const auto& option : options) {
        const Command command = parseCommand(option.line);
        ASSERT_TRUE(as<SetOption>(command)) << option.line;
        EXPECT_EQ(as<SetOption>(command)->name, option.name);
        EXPECT_EQ(as<SetOption>(command)->value, option.value);
    }
    // A move with something after it, and words the protocol does not have, are unknown.
    const struct {
        const char* line;
        const char* word;
    } unknowns[] = {{"e2e4 e7e5", "e2e4"},
                    {"frobnicate now", "frobnicate"},
                    {"Quit", "Quit"},
                    {"protover 2", "protover"}};
    // Words are matched by case: "Quit" is unknown although "quit" is a command.
    for (const auto& unknown : unknowns) {
        const Command command = parseCommand(unknown.line);
        ASSERT_TRUE(as<Unknown>(command)) << unknown.line;
        EXPECT_EQ(as<Unknown>(command)->command, unknown.word);
    }
}

}  // namespace
}  // namespace korvalen::app::xboard
