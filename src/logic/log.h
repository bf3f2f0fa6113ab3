#pragma once
// The process-wide diagnostic switch. While it is on, diagnostic lines go to standard error as
// "[error] message" or "[info] message", each flushed; while it is off nothing is written there.
#include <string_view>

namespace korvalen::logic {

extern bool logEnabled;

void logError(std::string_view message);
void logInfo(std::string_view message);

}  // namespace korvalen::logic
