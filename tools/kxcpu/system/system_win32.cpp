#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "system/system.hpp"
#include "text/utf8_pieces.hpp"

namespace kxcli::system {
namespace {

std::string to_utf8(const wchar_t* text) {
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

unsigned int chunk(std::size_t size) noexcept { return size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size); }

// The console behind a standard stream, or null when the stream goes to a
// file or a pipe.
HANDLE console_of(int fd) noexcept {
    if (fd != kStandardOutput && fd != kStandardError) return nullptr;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

// A console shows text in UTF-16 whatever its code page. The start of a
// UTF-8 sequence that a write cuts is kept for the next write.
long write_console(HANDLE console, int fd, const char* data, std::size_t size) noexcept {
    constexpr std::size_t kPiece = 4096;
    static char carried[3][4];
    static std::size_t carried_size[3];
    char bytes[kPiece + 4];
    wchar_t units[kPiece + 4];
    std::size_t done = 0;
    while (done < size) {
        std::size_t filled = carried_size[fd];
        std::memcpy(bytes, carried[fd], filled);
        const std::size_t taken = std::min(kPiece, size - done);
        std::memcpy(bytes + filled, data + done, taken);
        filled += taken;
        done += taken;
        carried_size[fd] = incomplete_utf8_tail(std::string_view(bytes, filled));
        filled -= carried_size[fd];
        std::memcpy(carried[fd], bytes + filled, carried_size[fd]);
        if (filled == 0) continue;
        const int count = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(filled), units, kPiece + 4);
        for (int written_units = 0; written_units < count;) {
            DWORD written = 0;
            if (WriteConsoleW(console, units + written_units, static_cast<DWORD>(count - written_units), &written,
                              nullptr) == 0 || written == 0) {
                errno = EIO;
                return -1;
            }
            written_units += static_cast<int>(written);
        }
    }
    return static_cast<long>(size);
}

// The mode of the console before kxcpu asked it for escapes, given back
// when kxcpu ends (by returning or by Ctrl+C).
struct ConsoleMode {
    HANDLE console = nullptr;
    DWORD mode = 0;
};
ConsoleMode mode_before;

void restore_console_mode() noexcept {
    if (mode_before.console != nullptr) SetConsoleMode(mode_before.console, mode_before.mode);
}

BOOL WINAPI restore_console_mode_on_signal(DWORD) noexcept {
    restore_console_mode();
    return FALSE;  // the default handling goes on
}

}  // namespace

std::vector<std::string> start(int argc, char** argv) {
    // No dialog box, ever: a library that cannot be loaded or a probe that
    // crashes is reported by kxcpu, not by a window nobody will see.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    for (const int fd : {kStandardInput, kStandardOutput, kStandardError}) _setmode(fd, _O_BINARY);
    int count = 0;
    const std::unique_ptr<wchar_t*, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count),
                                                               &LocalFree);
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
        if (length < path.size()) {
            path.resize(length);
            return to_utf8(path.c_str());
        }
        path.resize(path.size() * 2);
    }
}

// A path holds no '"'; cmd.exe reads blanks, & | < > ^ ( ) and the like.
std::string command_word(const std::string& argument) {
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

long write_some(int fd, const char* data, std::size_t size) noexcept {
    if (const HANDLE console = console_of(fd)) return write_console(console, fd, data, size);
    return _write(fd, data, chunk(size));
}

bool standard_input_is_terminal() noexcept {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    return input == INVALID_HANDLE_VALUE || input == nullptr || GetConsoleMode(input, &mode) != 0;
}

Terminal standard_output_terminal() noexcept {
    Terminal terminal;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || output == nullptr || GetConsoleMode(output, &mode) == 0) return terminal;
    terminal.is_terminal = true;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output, &info) != 0)
        terminal.width = static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
    // Escapes are shown once the console is asked to (Windows 10 and later).
    constexpr DWORD kVirtualTerminalProcessing = 0x0004;
    if ((mode & kVirtualTerminalProcessing) != 0) {
        terminal.colour = true;
        return terminal;
    }
    terminal.colour = SetConsoleMode(output, mode | kVirtualTerminalProcessing) != 0;
    if (terminal.colour && mode_before.console == nullptr) {
        mode_before = {output, mode};
        std::atexit(restore_console_mode);
        SetConsoleCtrlHandler(restore_console_mode_on_signal, TRUE);
    }
    return terminal;
}

std::optional<std::string> registry_view_holding(std::u16string_view key) {
    BOOL wow64 = FALSE;
    const bool two_views = sizeof(void*) == 8 || (IsWow64Process(GetCurrentProcess(), &wow64) && wow64);
    if (!two_views) return std::nullopt;
    const REGSAM other_view = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    const std::wstring name(key.begin(), key.end());
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_QUERY_VALUE | other_view, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    RegCloseKey(opened);
    return sizeof(void*) == 8 ? "32-bit view" : "64-bit view";
}

}  // namespace kxcli::system
