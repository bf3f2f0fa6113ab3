// KorVALEN: the console front end, which also hands the streams to a protocol driver. The
// program takes no arguments and reads no environment: the engine's limits are its own.
#include "app/console.h"
#include "app/input_reader.h"
#include "app/search_caps.h"

int main() {
    korvalen::app::InputReader input;
    korvalen::app::Console console(input, korvalen::app::SearchCaps{});
    return console.run();
}
