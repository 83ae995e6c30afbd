// LoadLibraryW with the path exactly as given: backslashes are the separator.
#include "dynamic_library.hpp"

#include <windows.h>

#include <cstdio>
#include <string>

namespace kx::platform::dynamic_library {
namespace {

// "<what> <whom>: <the system's text for code> (error <code>)".
void tell(std::span<char> why, const char* what, const char* whom, DWORD code) noexcept {
    // The array stays an empty string if FormatMessageA fails and answers 0, which selects
    // "unknown reason" below. Inserts are ignored because no arguments are passed for them.
    char text[256] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                        0, text, sizeof text, nullptr);
    // System messages end in a line break; trimming it keeps the error number on the same line.
    std::size_t end = length;
    while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ')) --end;
    text[end] = '\0';
    // A longer message is cut to the span, its NUL included; an empty span receives nothing.
    std::snprintf(why.data(), why.size(), "%s %s: %s (error %lu)", what, whom, end > 0 ? text : "unknown reason",
                  static_cast<unsigned long>(code));
}

}  // namespace

// Null on failure, and only then is why written.
void* open(std::u16string_view path, std::span<char> why) {
    // wchar_t is UTF-16 here; the units need their NUL.
    const std::wstring name(path.begin(), path.end());
    HMODULE library = LoadLibraryW(name.c_str());
    if (library == nullptr) {
        // Read before the path is converted, since a later system call may replace the thread's
        // last error.
        const DWORD code = GetLastError();
        char path_text[MAX_PATH * 3] = "";
        WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, path_text, sizeof path_text, nullptr, nullptr);
        tell(why, "cannot load", path_text, code);
    }
    return library;
}

void* symbol(void* library, const char* name, std::span<char> why) noexcept {
    FARPROC found = GetProcAddress(static_cast<HMODULE>(library), name);
    // GetLastError is evaluated as an argument, so before tell makes its own system calls.
    if (found == nullptr) tell(why, "no symbol", name, GetLastError());
    return reinterpret_cast<void*>(found);
}

void close(void* library) noexcept { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace kx::platform::dynamic_library
