#include "memory_file.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace kxbench {

MemoryFile::MemoryFile(std::string_view contents) : fd_(memfd_create("kxcpu-bench", 0)) {
    if (fd_ < 0 || write(fd_, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
        std::abort();
}

MemoryFile::~MemoryFile() { close(fd_); }

std::string MemoryFile::path() const {
    lseek(fd_, 0, SEEK_SET);
    return "/proc/self/fd/" + std::to_string(fd_);
}

}  // namespace kxbench
