#include "app/command_line.h"

#include "app/console.h"
#include "app/game.h"
#include "app/input_reader.h"

namespace korvalen::app {

namespace {

void printHelp(std::ostream& out) {
    out << USAGE_LINE << "\n"
        << "\n"
        << "Without arguments the program greets you and asks for a game mode: hc, cc, ch and hh\n"
        << "play at the console, xboard and uci hand the streams to a graphical front end.\n"
        << "\n"
        << "  bench [DEPTH]  search the bench positions with the full engine to DEPTH and end\n"
        << "                 with the line \"N nodes M nps\" (N is the search's signature)\n"
        << "  --version      print the version\n"
        << "  --help         print this help\n";
}

int usageError(std::ostream& err) {
    err << USAGE_LINE << '\n';
    return USAGE_STATUS;
}

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   const SearchCaps& caps) {
    if (arguments.empty()) {
        InputReader input;
        Console console(input, caps);
        return console.run();
    }
    const std::string& first = arguments[0];
    if (arguments.size() == 1 && first == "--help") {
        printHelp(out);
        return 0;
    }
    if (arguments.size() == 1 && first == "--version") {
        out << Game::version() << '\n';
        return 0;
    }
    return usageError(err);
}

}  // namespace korvalen::app
