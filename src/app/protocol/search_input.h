#pragma once
// Commands that arrive while the engine thinks. The drivers stay single-threaded: where the
// search looks at the clock it asks `poll`, which reads the lines already waiting, without
// blocking, and sorts each one by the driver's rule. Lines kept for later come back first, in
// their order, from `nextLine`.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "app/input_reader.h"

namespace korvalen::app {

class SearchInput {
public:
    enum class Verdict {
        Handled,       // dealt with on the spot (answered, or ignored)
        Stop,          // dealt with; the search ends now
        Defer,         // kept for after the search, which goes on
        DeferAndStop,  // kept for after the search, which ends now
    };
    using Rule = std::function<Verdict(const std::string& line)>;

    explicit SearchInput(InputReader& reader) : reader_(reader) {}

    // The next command line: the kept ones first, then from the reader (blocking). False at
    // the end of input.
    bool nextLine(std::string& line);

    // Starts sorting input by `rule` for one search.
    void beginSearch(Rule rule);
    // For the search's stop poll: true once the search must end. The input is looked at no
    // more often than every few milliseconds, so polling at every node stays cheap. The end of
    // input also ends the search.
    bool poll();
    // After a search that must not answer before it is told to (UCI's infinite): reads and
    // sorts lines, blocking, until one stops the search or the input ends.
    void waitForStop();

private:
    // Reads one line and sorts it; false when the input has ended.
    bool sortOneLine();

    InputReader& reader_;
    std::deque<std::string> kept_;
    Rule rule_;
    bool stopRequested_ = false;
    bool inputEnded_ = false;
    std::int64_t lastLook_ = 0;
    bool lookedYet_ = false;
};

}  // namespace korvalen::app
