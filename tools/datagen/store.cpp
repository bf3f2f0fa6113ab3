/*
 * Picks the training data folder, reserves new data file names in it and appends lines to its
 * manifest. The folder must exist before createDataFile or appendManifestLine is called, because
 * neither makes one; storeFolder gives its path and makeStoreFolder creates it. No state is held
 * between calls: folder, time and entry come in as arguments, and a failure comes back as false
 * with a problem text or as an empty optional.
 */
#include "store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace korvalen::datagen {

namespace {

// A variable set to the empty string counts as unset. Otherwise an empty XDG_CACHE_HOME would give
// /korvalen/training at the root instead of falling through to HOME.
bool isSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

// A JSON string: quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// The time in UTC as strftime writes it.
std::string utcText(std::time_t time, const char* format) {
    std::tm parts{};
    gmtime_r(&time, &parts);
    // The longer format here, the ISO date, needs 20 characters and a terminator. strftime leaves
    // the buffer unspecified when the text does not fit, so a longer format needs a larger one.
    char text[32];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

}  // namespace

std::string storeFolder(const std::string& option, const char* storeVariable,
                        const char* xdgCacheHome, const char* home) {
    if (!option.empty()) return option;
    if (isSet(storeVariable)) return storeVariable;
    if (isSet(xdgCacheHome)) return std::string(xdgCacheHome) + "/korvalen/training";
    if (isSet(home)) return std::string(home) + "/.cache/korvalen/training";
    return "";
}

std::string storeFolder(const std::string& option) {
    return storeFolder(option, std::getenv(STORE_VARIABLE), std::getenv("XDG_CACHE_HOME"),
                       std::getenv("HOME"));
}

bool makeStoreFolder(const std::string& folder, std::string& problem) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The return value of create_directories is no test, since it is also false for a folder that
    // was already there. The error code and a look at the path decide.
    if (!error && std::filesystem::is_directory(folder, error)) return true;
    problem = error ? error.message() : "not a folder";
    return false;
}

std::string isoDate(std::time_t time) {
    return utcText(time, "%Y-%m-%dT%H:%M:%SZ");
}

std::optional<std::string> createDataFile(const std::string& folder, std::time_t now,
                                          std::uint64_t seed) {
    // Seed 7 at noon on 31 January 2025 gives 20250131-120000-s7.bin, and 20250131-120000-s7-2.bin
    // when that is taken.
    const std::string stem = utcText(now, "%Y%m%d-%H%M%S") + "-s" + std::to_string(seed);
    for (int copy = 1; copy < 1000; ++copy) {
        std::string name = stem;
        if (copy > 1) name += '-' + std::to_string(copy);
        name += ".bin";
        // O_EXCL makes the test for the name and the creation one step, so two runs with the same
        // second and seed cannot both get the same file.
        const int file = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (file >= 0) {
            ::close(file);
            return name;
        }
        // Only a taken name is worth another try; a full disk or a refused permission would not go
        // away with the next number.
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

std::string manifestLine(const ManifestEntry& entry) {
    const auto number = [](std::uint64_t value) { return std::to_string(value); };
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", entry.seconds);
    return "{\"file\": " + quoted(entry.file) + ", \"build\": " + quoted(entry.build) +
           ", \"network\": " + quoted(entry.network) +
           ", \"network_name\": " + quoted(entry.networkName) +
           ", \"nodes\": " + number(entry.nodes) + ", \"starts\": " + quoted(entry.starts) +
           ", \"random_plies\": " + std::to_string(entry.randomPlies) +
           ", \"seed\": " + number(entry.seed) + ", \"threads\": " + std::to_string(entry.threads) +
           ", \"games\": " + number(entry.games) + ", \"positions\": " + number(entry.positions) +
           ", \"quiet\": " + number(entry.quiet) + ", \"duplicates\": " + number(entry.duplicates) +
           ", \"date\": " + quoted(isoDate(entry.date)) + ", \"seconds\": " + seconds +
           ", \"interrupted\": " + (entry.interrupted ? "true" : "false") + "}\n";
}

bool appendManifestLine(const std::string& folder, const std::string& line, std::string& problem) {
    const std::string path = folder + "/" + MANIFEST_NAME;
    // O_APPEND puts the write at the end the file has at that moment, even if another process has
    // added a line since this open.
    const int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (file < 0) {
        problem = path + ": " + std::strerror(errno);
        return false;
    }
    const ssize_t written = ::write(file, line.data(), line.size());
    // Saved before close, which can overwrite errno.
    const int writeError = errno;
    const bool closed = ::close(file) == 0;
    if (written != static_cast<ssize_t>(line.size()) || !closed) {
        // A short write sets no errno, so it is reported as a full disk, and so is a failed close
        // after a complete write.
        problem = path + ": " + std::strerror(written < 0 ? writeError : ENOSPC);
        return false;
    }
    return true;
}

}  // namespace korvalen::datagen
