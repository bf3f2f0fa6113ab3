#include "app/protocol/search_input.h"

#include "logic/clock.h"

namespace korvalen::app {

namespace {
// Input is looked at no more often than this while the engine thinks: often enough that stop
// feels immediate, seldom enough that the system calls do not show in the node rate.
constexpr std::int64_t LOOK_INTERVAL_MILLIS = 2;
}  // namespace

bool SearchInput::nextLine(std::string& line) {
    if (!kept_.empty()) {
        line = std::move(kept_.front());
        kept_.pop_front();
        return true;
    }
    if (inputEnded_) return false;
    if (reader_.readLine(line)) return true;
    inputEnded_ = true;
    return false;
}

void SearchInput::beginSearch(Rule rule) {
    rule_ = std::move(rule);
    stopRequested_ = false;
    lookedYet_ = false;
}

bool SearchInput::sortOneLine() {
    std::string line;
    if (!reader_.readLine(line)) {
        inputEnded_ = true;
        stopRequested_ = true;
        return false;
    }
    switch (rule_(line)) {
        case Verdict::Handled:
            break;
        case Verdict::Stop:
            stopRequested_ = true;
            break;
        case Verdict::Defer:
            kept_.push_back(std::move(line));
            break;
        case Verdict::DeferAndStop:
            kept_.push_back(std::move(line));
            stopRequested_ = true;
            break;
    }
    return true;
}

bool SearchInput::poll() {
    if (stopRequested_) return true;
    if (inputEnded_) return stopRequested_ = true;
    std::int64_t now = logic::monotonicMillis();
    if (lookedYet_ && now - lastLook_ < LOOK_INTERVAL_MILLIS) return false;
    lookedYet_ = true;
    lastLook_ = now;
    // Lines after the one that stops the search are left for the driver's loop.
    while (!stopRequested_ && reader_.lineAvailable())
        sortOneLine();
    return stopRequested_;
}

void SearchInput::waitForStop() {
    while (!stopRequested_ && !inputEnded_)
        sortOneLine();
}

}  // namespace korvalen::app
