#include "app/quit_watch.h"

#include "logic/clock.h"

namespace korvalen::app {

namespace {
// Often enough that quit feels immediate, seldom enough that the look costs the search nothing.
constexpr std::int64_t LOOK_INTERVAL_MILLIS = 2;
}  // namespace

bool QuitWatch::poll() {
    if (quit_) return true;
    const std::int64_t now = logic::monotonicMillis();
    if (lookedYet_ && now - lastLook_ < LOOK_INTERVAL_MILLIS) return false;
    lookedYet_ = true;
    lastLook_ = now;
    return check();
}

bool QuitWatch::check() {
    if (!quit_) quit_ = input_.arrived(from_, "quit");
    return quit_;
}

}  // namespace korvalen::app
