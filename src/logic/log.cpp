/*
 * Sends both kinds of message through one writer, which outputs exactly the view's length because
 * a string view need not end in a null character.
 */
#include "logic/log.h"

#include <cstdio>

namespace korvalen::logic {

namespace {

void writeLine(const char* prefix, std::string_view message) {
    std::fputs(prefix, stderr);
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

void Log::error(std::string_view message) const {
    if (on_) writeLine("[error] ", message);
}

void Log::info(std::string_view message) const {
    if (on_) writeLine("[info] ", message);
}

}  // namespace korvalen::logic
