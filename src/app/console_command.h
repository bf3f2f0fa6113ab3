#pragma once
// The commands a person may type at the console's move prompt instead of a move: words that no
// move text can be. Each writes its answer; then the prompt is shown again, after the board when
// the command changed the position.
#include <optional>
#include <string>

#include "app/input_reader.h"
#include "app/search_caps.h"

namespace korvalen::app {

class Game;

enum class AfterCommand { Prompt, ShowBoard };

struct CommandContext {
    Game& game;
    // For a command that takes the rest of its line (pgn FILE).
    InputReader& input;
    const SearchCaps& caps;
};

// Carries out the command that the token names; nothing when it names none, and is a move.
std::optional<AfterCommand> runConsoleCommand(const std::string& token, CommandContext context);

}  // namespace korvalen::app
