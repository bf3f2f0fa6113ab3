// KorVALEN: the console front end, which also hands the streams to a protocol driver.
#include "app/console.h"
#include "app/input_reader.h"

int main() {
    korvalen::app::InputReader input;
    korvalen::app::Console console(input);
    return console.run();
}
