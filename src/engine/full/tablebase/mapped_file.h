#pragma once
// A file's bytes, read-only, for as long as the object lives: mapped into memory where the
// system maps files (POSIX), else read into memory once. Several threads may read the bytes at
// once.
#include <cstddef>
#include <string>
#include <vector>

namespace korvalen::engine::full {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // The file's bytes, or false with `problem` saying why there are none. An empty file maps
    // to no bytes.
    bool open(const std::string& path, std::string& problem);
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    std::vector<unsigned char> copy_;  // where the system maps no files
};

}  // namespace korvalen::engine::full
