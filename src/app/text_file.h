#pragma once
// Whole files of text read and written at once, with the system's reason when that fails.
#include <optional>
#include <string>

namespace korvalen::app {

// The file's content; nothing, with the reason in `problem`, when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path, std::string& problem);

// Whether the file can be written, made empty when it does not exist yet (its content stays);
// false, with the reason in `problem`, when not. Asked before a long task that ends in writing.
bool canWriteFile(const std::string& path, std::string& problem);

// Writes the whole text, replacing the file; false, with the reason in `problem`, when any of
// it could not be written.
bool writeTextFile(const std::string& path, const std::string& text, std::string& problem);

}  // namespace korvalen::app
