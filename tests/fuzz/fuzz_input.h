#pragma once
// What the fuzz harnesses share: the input as text, the bounds that keep one run of a session
// short whatever the input asks for, and a file that holds given bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/search_caps.h"

namespace korvalen::fuzz {

inline std::string textOf(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A search of a few thousand nodes and a small table: a run of a whole session takes
// milliseconds, and the engine still reaches every part of its search.
inline app::SearchCaps fuzzCaps() {
    app::SearchCaps caps;
    caps.maxDepth = 6;
    caps.maxNodes = 2000;
    caps.maxTableMegabytes = 1;
    return caps;
}

// A file in memory with the bytes, named by a path that the readers open like any other; it
// goes away with the object.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(memfd_create("fuzz", 0)) {
        std::size_t written = 0;
        while (fd_ >= 0 && written < size) {
            const ssize_t count = write(fd_, data + written, size - written);
            if (count <= 0) break;
            written += static_cast<std::size_t>(count);
        }
    }
    ~MemoryFile() {
        if (fd_ >= 0) close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

}  // namespace korvalen::fuzz
