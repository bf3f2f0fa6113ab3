// korvalen-quick: the program as the black-box tests run it, its engine thinking at most three
// plies deep, so that whole games at the console and under XBoard take moments. Only the tests
// build it; the shipped program has no way to think less.
#include "app/console.h"
#include "app/input_reader.h"
#include "app/search_caps.h"

int main() {
    korvalen::app::SearchCaps quick;
    quick.maxDepth = 3;
    korvalen::app::InputReader input;
    korvalen::app::Console console(input, quick);
    return console.run();
}
