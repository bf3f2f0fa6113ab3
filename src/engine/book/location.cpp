/*
 * Builds an ordered list of paths where the opening book may lie, relative to the working
 * directory, the running program and the installation, and picks the first that is a regular file.
 */
#include "engine/book/location.h"

#include <filesystem>
#include <system_error>

#include "engine/book/opening_book.h"

#ifndef KORVALEN_INSTALLED_BOOK
#define KORVALEN_INSTALLED_BOOK "/usr/local/share/korvalen/book"
#endif

namespace korvalen::engine::book {

namespace {

namespace fs = std::filesystem;

// The folder that holds the running program, or an empty path.
fs::path programFolder() {
    std::error_code error;
    // The link gives the program's real location, so starting it through a symbolic link still
    // finds the folders beside it.
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path();
}

}  // namespace

std::vector<std::string> bookCandidates() {
    std::vector<std::string> places{OpeningBook::defaultPath};
    const fs::path folder = programFolder();
    if (!folder.empty()) {
        places.push_back((folder / ".." / "data" / "book").lexically_normal().string());
        places.push_back((folder / "data" / "book").string());
        places.push_back(
            (folder / ".." / "share" / "korvalen" / "book").lexically_normal().string());
    }
    places.push_back(KORVALEN_INSTALLED_BOOK);
    return places;
}

std::string findBook() {
    for (const std::string& place : bookCandidates()) {
        // With an error code, a path that cannot be examined counts as no file instead of
        // throwing.
        std::error_code error;
        if (fs::is_regular_file(place, error)) return place;
    }
    return OpeningBook::defaultPath;
}

}  // namespace korvalen::engine::book
