#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "system/system.hpp"

namespace kxcli::system {

std::vector<std::string> start(int argc, char** argv) { return {argv, argv + argc}; }

std::string executable_path() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

std::string command_word(const std::string& argument) {
    const bool plain = !argument.empty() && argument.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                                       "0123456789/._+-=:,@%") == std::string::npos;
    if (plain) return argument;
    std::string quoted = "'";
    for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int open_for_reading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int open_for_writing(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int create_for_writing(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int close_file_checked(int fd) noexcept { return close(fd); }

void close_file(int fd) noexcept { close(fd); }

int replace_file(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()); }

void remove_file(const std::string& path) noexcept { unlink(path.c_str()); }

long read_some(int fd, char* buffer, std::size_t size) noexcept {
    for (;;) {
        const ssize_t n = read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

long write_some(int fd, const char* data, std::size_t size) noexcept {
    for (;;) {
        const ssize_t n = write(fd, data, size);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

bool standard_input_is_terminal() noexcept {
    return isatty(kStandardInput) == 1 || fcntl(kStandardInput, F_GETFD) == -1;
}

Terminal standard_output_terminal() noexcept {
    Terminal terminal;
    terminal.is_terminal = isatty(kStandardOutput) == 1;
    if (!terminal.is_terminal) return terminal;
    winsize size{};
    if (ioctl(kStandardOutput, TIOCGWINSZ, &size) == 0) terminal.width = size.ws_col;
    terminal.colour = true;
    return terminal;
}

std::optional<std::string> registry_view_holding(std::u16string_view) { return std::nullopt; }

}  // namespace kxcli::system
