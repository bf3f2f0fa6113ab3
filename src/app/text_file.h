#pragma once
// Whole files of text read and written at once, with the system's reason when that fails.
#include <optional>
#include <string>

namespace korvalen::app {

// The file's content; nothing, with the reason in `problem`, when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path, std::string& problem);

// Writes the whole text, replacing the file; false, with the reason in `problem`, when any of
// it could not be written.
bool writeTextFile(const std::string& path, const std::string& text, std::string& problem);

}  // namespace korvalen::app
