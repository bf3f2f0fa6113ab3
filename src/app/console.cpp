#include "app/console.h"

#include <iostream>
#include <optional>

#include "app/console_command.h"
#include "app/game.h"
#include "app/protocol/uci_driver.h"
#include "app/protocol/xboard_driver.h"
#include "app/quit_watch.h"
#include "logic/board.h"
#include "logic/log.h"

namespace korvalen::app {

namespace {

int xboardMode(InputReader& input, const SearchCaps& caps) {
    XBoardDriver driver(input, std::cout, caps);
    return driver.run();
}

int uciMode(InputReader& input, const SearchCaps& caps) {
    return runUci(input, std::cout, caps);
}

int quitMode(InputReader&, const SearchCaps&) {
    return 0;
}

// Every token the game-mode prompt accepts, compared exactly (case included).
constexpr ConsoleMode modeTable[] = {
    {"hc", "Human Vs CPU", Game::HUMAN_VS_ENGINE, nullptr},
    {"cc", "CPU Vs CPU", Game::ENGINE_VS_ENGINE, nullptr},
    {"ch", "CPU Vs Human", Game::ENGINE_VS_HUMAN, nullptr},
    {"hh", "Human Vs Human", Game::HUMAN_VS_HUMAN, nullptr},
    {"xboard", "", 0, xboardMode},
    {"uci", "", 0, uciMode},
    {"quit", "", 0, quitMode},
};

const ConsoleMode* findMode(const std::string& token) {
    for (const ConsoleMode& mode : modeTable)
        if (mode.token == token) return &mode;
    return nullptr;
}

std::string_view drawLine(logic::DrawKind kind) {
    switch (kind) {
        case logic::DrawKind::Stalemate:
            return "Draw by stalemate.";
        case logic::DrawKind::FiftyMoves:
            return "Draw by the fifty-move rule.";
        case logic::DrawKind::Repetition:
            return "Draw by threefold repetition.";
        default:
            // Bare kings are the oldest of the draws this program knows.
            return "Draw by insufficient material.";
    }
}

void printResult(Game& game) {
    int winner = game.winner();
    if (winner == logic::WHITE)
        std::cout << "White wins.\n";
    else if (winner == logic::BLACK)
        std::cout << "Black wins.\n";
    else
        std::cout << drawLine(game.drawKind()) << '\n';
}

}  // namespace

int Console::run() {
    printBanner();
    std::string token;
    for (;;) {
        if (!prompt("Game mode? (hc, cc, ch, hh, quit) > ", token)) return 0;
        const ConsoleMode* mode = findMode(token);
        if (mode == nullptr) {
            std::cout << "Command not valid! Please choose another one...\n";
            continue;
        }
        if (mode->driver != nullptr) return mode->driver(input_, caps_);
        std::cout << mode->title << "\n\n";
        return playGame(mode->gameMode);
    }
}

void Console::printBanner() {
    // __DATE__ reads "Mmm dd yyyy" with the day padded by a blank, as the banner shows it.
    std::cout << Game::version() << " -- " << __DATE__ << '\n'
              << "Modes: hc, cc, ch, hh; xboard (or uci) for a graphical front end.\n"
              << '\n'
              << "Type quit anytime to exit.\n"
              << '\n';
}

bool Console::prompt(std::string_view text, std::string& token) {
    std::cout << text << std::flush;
    bool read = input_.readToken(token);
    std::cout << '\n';
    return read;
}

int Console::playGame(std::int8_t gameMode) {
    Game game(gameMode, caps_.maxDepth);
    game.setLog(log_);
    QuitWatch quit(input_);
    game.setEngineStopPoll([&quit] { return quit.poll(); });
    game.init();
    game.startClock();
    // What was typed before the engine's turn is for the next move prompt; between two engines
    // there is none, so all that follows the mode is looked at for quit.
    quit.watchFrom(gameMode == Game::ENGINE_VS_ENGINE ? input_.position() : input_.received());
    // The engine ignores the text it is handed, so on its turn the last token read will do.
    std::string moveText;
    for (;;) {
        if (game.isGameOver()) {
            printResult(game);
            game.print();
            return 0;
        }
        game.print();
        if (game.isHumanTurn()) {
            const Turn turn = personsTurn(game, moveText);
            if (turn == Turn::Quit) return 0;
            if (turn == Turn::ShowBoard) continue;
            if (game.gameCommand(moveText))
                quit.watchFrom(input_.received());
            else
                std::cout << "Invalid move.\n";
            continue;
        }
        // Quit ends the game whether it comes before the engine's move or while it thinks.
        if (quit.check()) return 0;
        const bool moved = game.gameCommand(moveText);
        if (quit.check()) return 0;
        if (!moved) {
            // The engine always moves while the game goes on; asking it again would loop.
            std::cout << std::flush;
            game.log().error("korvalen: the engine found no move although the game is not over");
            return 1;
        }
    }
}

Console::Turn Console::personsTurn(Game& game, std::string& moveText) {
    for (;;) {
        if (!prompt("Mossa? > ", moveText) || moveText == "quit") return Turn::Quit;
        std::optional<AfterCommand> after =
            runConsoleCommand(moveText, CommandContext{game, input_, caps_});
        if (!after) return Turn::Move;
        if (*after == AfterCommand::ShowBoard) return Turn::ShowBoard;
    }
}

}  // namespace korvalen::app
