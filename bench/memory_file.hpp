// A file that lives in memory, for timing kxcpu's reading of a list without a
// disk in the way.
#ifndef KXCPU_BENCH_MEMORY_FILE_HPP
#define KXCPU_BENCH_MEMORY_FILE_HPP

#include <string>
#include <string_view>

namespace kxbench {

class MemoryFile {
public:
    explicit MemoryFile(std::string_view contents);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // A path that opens the file, read again from its start.
    std::string path() const;

private:
    int fd_;
};

}  // namespace kxbench

#endif  // KXCPU_BENCH_MEMORY_FILE_HPP
