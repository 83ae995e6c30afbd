#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>

#include "system.hpp"

namespace kxcli::system {
namespace {

std::string to_utf8(const wchar_t* text) {
    // Length -1 makes the count include the NUL: "abc" gives 4 and a string of 3. A count of 1 is
    // empty text and 0 a failure; both return an empty string.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return {};
    std::string out(static_cast<std::size_t>(bytes - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring to_wide(const std::string& text) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (units <= 1) return {};
    std::wstring out(static_cast<std::size_t>(units - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), units);
    return out;
}

// _read and _write return an int, so a larger request is cut to INT_MAX and the caller goes on
// from the count returned.
unsigned int chunk(std::size_t size) noexcept { return size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size); }

}  // namespace

std::vector<std::string> start(int argc, char** argv) {
    // No dialog box, ever: a library that cannot be loaded or a probe that
    // crashes is reported by kxcpu, not by a window nobody will see.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Text mode would turn LF into CR LF on output and take Ctrl-Z as the end of input.
    for (const int fd : {kStandardInput, kStandardOutput, kStandardError}) _setmode(fd, _O_BINARY);
    int count = 0;
    const std::unique_ptr<wchar_t*, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count),
                                                               &LocalFree);
    // The wide command line replaces argv only when both split into the same number of arguments.
    if (!wide || count != argc) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(to_utf8(wide.get()[i]));
    return arguments;
}

std::string executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A path that does not fit returns the buffer's full size, so only a smaller length is
        // complete; otherwise 260 units become 520, and so on.
        if (length < path.size()) {
            path.resize(length);
            return to_utf8(path.c_str());
        }
        path.resize(path.size() * 2);
    }
}

// A path holds no '"'; cmd.exe reads blanks, & | < > ^ ( ) and the like.
std::string command_word(const std::string& argument) {
    // An empty argument is quoted too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t&|<>^()%!,;=") == std::string::npos) return argument;
    return '"' + argument + '"';
}

int open_for_reading(const std::string& path) {
    return _wopen(to_wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int open_for_writing(const std::string& path) {
    return _wopen(to_wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

int create_for_writing(const std::string& path) {
    return _wopen(to_wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

int close_file_checked(int fd) noexcept { return _close(fd); }

void close_file(int fd) noexcept { _close(fd); }

int replace_file(const std::string& from, const std::string& to) {
    if (MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
}

void remove_file(const std::string& path) noexcept { _wunlink(to_wide(path).c_str()); }

long read_some(int fd, char* buffer, std::size_t size) noexcept { return _read(fd, buffer, chunk(size)); }

long write_some(int fd, const char* data, std::size_t size) noexcept { return _write(fd, data, chunk(size)); }

bool standard_input_is_terminal() noexcept {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    return input == INVALID_HANDLE_VALUE || input == nullptr || GetConsoleMode(input, &mode) != 0;
}

Terminal standard_output_terminal() noexcept {
    Terminal terminal;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a pipe or a file, which leaves the default Terminal.
    if (output == INVALID_HANDLE_VALUE || output == nullptr || GetConsoleMode(output, &mode) == 0) return terminal;
    terminal.is_terminal = true;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    // The visible window counts, not the wider scroll buffer; its edges are inclusive, so 0 to 119
    // is 120 columns.
    if (GetConsoleScreenBufferInfo(output, &info) != 0)
        terminal.width = static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
    // Escapes are shown once the console is asked to (Windows 10 and later).
    constexpr DWORD kVirtualTerminalProcessing = 0x0004;
    terminal.colour = SetConsoleMode(output, mode | kVirtualTerminalProcessing) != 0;
    return terminal;
}

}  // namespace kxcli::system
