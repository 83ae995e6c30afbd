#include "input/file_contents.hpp"

#include <cerrno>
#include <cstring>

#include "exit_status.hpp"
#include "system/system.hpp"

namespace kxcli {
namespace {

class OpenFile {
public:
    explicit OpenFile(int fd) noexcept : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) system::close_file(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

// "16 MiB": a limit as the messages and the README give it.
std::string size_text(std::size_t bytes) {
    constexpr std::size_t kMiB = 1024 * 1024;
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::vector<std::uint8_t> read_file_contents(const std::string& path, std::size_t limit, std::string_view what) {
    const std::string named = std::string(what) + " " + path;
    const OpenFile file(system::open_for_reading(path));
    if (file.get() < 0) throw SetupError(named + " cannot be opened: " + std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    char chunk[65536];
    for (;;) {
        const long n = system::read_some(file.get(), chunk, sizeof chunk);
        if (n == 0) return bytes;
        if (n < 0) throw SetupError(named + " cannot be read: " + std::strerror(errno));
        if (static_cast<std::size_t>(n) > limit - bytes.size())
            throw SetupError(named + " is larger than the " + size_text(limit) + " kxcpu reads");
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

}  // namespace kxcli
