/*
 * Reads and writes files through C stdio, each function opening and closing its own handle and
 * turning errno into text for the caller.
 */
#include "app/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvalen::app {

std::optional<std::string> readTextFile(const std::string& path, std::string& problem) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, read);
    const bool failed = std::ferror(file) != 0;
    // Kept before fclose, which may change errno.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        problem = std::strerror(error);
        return std::nullopt;
    }
    return text;
}

bool canWriteFile(const std::string& path, std::string& problem) {
    // Append mode leaves existing content alone; "w" would empty the file before there is anything
    // to replace it.
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        problem = std::strerror(errno);
        return false;
    }
    std::fclose(file);
    return true;
}

bool writeTextFile(const std::string& path, const std::string& text, std::string& problem) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int error = errno;
    // Buffered text may not be written out until fclose, so a full disk can show up here. The file
    // is closed after a failed write too, but that write's error is the one reported.
    if (file != nullptr && std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) problem = std::strerror(error);
    return written;
}

}  // namespace korvalen::app
