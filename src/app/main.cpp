// KorVALEN: the console front end, which also hands the streams to a protocol driver; a few
// arguments (command_line.h) answer without it. The program reads no environment: the
// engine's limits are its own.
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/search_caps.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return korvalen::app::runCommandLine(arguments, std::cout, std::cerr,
                                         korvalen::app::SearchCaps{});
}
