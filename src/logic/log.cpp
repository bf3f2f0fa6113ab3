#include "logic/log.h"

#include <cstdio>

namespace korvalen::logic {

bool logEnabled = true;

namespace {

void writeLine(const char* prefix, std::string_view message) {
    if (!logEnabled) return;
    std::fputs(prefix, stderr);
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

void logError(std::string_view message) {
    writeLine("[error] ", message);
}

void logInfo(std::string_view message) {
    writeLine("[info] ", message);
}

}  // namespace korvalen::logic
