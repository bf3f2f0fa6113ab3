#pragma once
// Looks for "quit" in what a person types while the engine is on move at the console, without
// blocking and without taking anything from the input: every other token stays there for the
// next move prompt. The search asks it where it looks at the clock.
#include <cstddef>
#include <cstdint>

#include "app/input_reader.h"

namespace korvalen::app {

class QuitWatch {
public:
    explicit QuitWatch(InputReader& input) : input_(input) {}

    // From now on the input from offset `from` on (see InputReader) is looked at.
    void watchFrom(std::size_t from) { from_ = from; }
    // True once "quit" has arrived; for the search's stop poll, so the input is looked at no
    // more often than every few milliseconds.
    bool poll();
    // The same, looking at the input whatever the time.
    bool check();

private:
    InputReader& input_;
    std::size_t from_ = 0;
    bool quit_ = false;
    std::int64_t lastLook_ = 0;
    bool lookedYet_ = false;
};

}  // namespace korvalen::app
