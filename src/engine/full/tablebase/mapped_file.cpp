/*
 * Offers a file's bytes as one read-only range, by a private copy on Windows and by a shared
 * mapping elsewhere. A successful open sets data_ and size_, and the destructor unmaps only when
 * mapped_ says that a mapping was made.
 */
#include "engine/full/tablebase/mapped_file.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <fstream>
#include <iterator>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvalen::engine::full {

MappedFile::~MappedFile() {
#if !defined(_WIN32)
    if (mapped_) munmap(const_cast<unsigned char*>(data_), size_);
#endif
}

#if defined(_WIN32)

bool MappedFile::open(const std::string& path, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot be opened";
        return false;
    }
    copy_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        problem = "cannot be read";
        return false;
    }
    // The pointer leads into copy_, so copy_ must not change while the bytes are in use.
    data_ = copy_.data();
    size_ = copy_.size();
    return true;
}

#else

bool MappedFile::open(const std::string& path, std::string& problem) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        problem = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = "is not a regular file";
        ::close(descriptor);
        return false;
    }
    size_ = static_cast<std::size_t>(status.st_size);
    // mmap refuses a length of zero, so an empty file succeeds here with data_ still null.
    if (size_ == 0) {
        ::close(descriptor);
        return true;
    }
    void* memory = mmap(nullptr, size_, PROT_READ, MAP_SHARED, descriptor, 0);
    // Kept at once, because close may overwrite errno before the message is built.
    const int error = errno;
    // The mapping holds the file open.
    ::close(descriptor);
    if (memory == MAP_FAILED) {
        problem = std::string("cannot be mapped: ") + std::strerror(error);
        // Without this, size() would report bytes that data() does not have.
        size_ = 0;
        return false;
    }
    data_ = static_cast<const unsigned char*>(memory);
    mapped_ = true;
    return true;
}

#endif

}  // namespace korvalen::engine::full
