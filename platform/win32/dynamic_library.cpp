// LoadLibraryExW with the absolute path and LOAD_WITH_ALTERED_SEARCH_PATH:
// the library's own imports are looked for in its folder first (a
// generator's helper DLLs beside it in CodeGenerator\), and nothing is
// searched on PATH before that folder. Each library loaded is pinned
// (module_pin.hpp).
#include "dynamic_library.hpp"

#include <windows.h>

#include <cstdio>
#include <string>

#include "module_pin.hpp"
#include "system_message.hpp"
#include "utf.hpp"

namespace kx::platform::dynamic_library {
namespace {

// "<what> <whom>: <the system's text for code> (error <code>)", cut to fit.
void tell(std::span<char> why, const char* what, const char* whom, DWORD code) {
    const std::string text = win32::system_message(code);
    std::snprintf(why.data(), why.size(), "%s %s: %s (error %lu)", what, whom,
                  text.empty() ? "unknown reason" : text.c_str(), static_cast<unsigned long>(code));
}

bool has_separator(std::wstring_view name) noexcept { return name.find(L'\\') != std::wstring_view::npos; }

// The path with '\\' for '/' (the flag takes no forward slash), made
// absolute when it names a folder (the flag's search is undefined for a
// relative path); a bare file name keeps the system's search.
std::wstring file_name(std::u16string_view path) {
    std::wstring name(path.begin(), path.end());
    for (wchar_t& c : name)
        if (c == L'/') c = L'\\';
    if (!has_separator(name)) return name;
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return name;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return name;
    full.resize(length);
    return full;
}

}  // namespace

void* open(std::u16string_view path, std::span<char> why) {
    const std::wstring name = file_name(path);
    HMODULE library = LoadLibraryExW(name.c_str(), nullptr, has_separator(name) ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
    if (library == nullptr) {
        const DWORD code = GetLastError();
        tell(why, "cannot load", utf::to_utf8(path).c_str(), code);
        return nullptr;
    }
    win32::pin_module_holding(library);
    return library;
}

void* symbol(void* library, const char* name, std::span<char> why) noexcept {
    FARPROC found = GetProcAddress(static_cast<HMODULE>(library), name);
    if (found == nullptr) {
        const DWORD code = GetLastError();
        try {
            tell(why, "no symbol", name, code);
        } catch (...) {
            std::snprintf(why.data(), why.size(), "no symbol %s (error %lu)", name, static_cast<unsigned long>(code));
        }
    }
    return reinterpret_cast<void*>(found);
}

void close(void* library) noexcept { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace kx::platform::dynamic_library
