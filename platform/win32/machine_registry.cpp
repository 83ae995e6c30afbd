// The Windows registry under HKEY_LOCAL_MACHINE, opened for reading values
// only. It is the default registry here. A 32-bit process on 64-bit Windows
// reads the 32-bit view (WOW6432Node), as the system arranges.
#include "machine_registry.hpp"

#include <windows.h>

namespace kx::platform::machine_registry {
namespace {

// A null key stands for the root, so a caller can open a path from there without holding a handle.
HKEY native(Key key) noexcept { return key == nullptr ? HKEY_LOCAL_MACHINE : static_cast<HKEY>(key); }

// Both types are 16-bit UTF-16 units on Windows, so the text is passed on without a copy.
const wchar_t* wide(const char16_t* text) noexcept { return reinterpret_cast<const wchar_t*>(text); }

bool is_wow64() noexcept {
    BOOL wow64 = FALSE;
    // A failed query counts as not running under WOW64.
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace

std::optional<std::string> default_file() { return std::nullopt; }

const char* description() noexcept {
    if (sizeof(void*) == 8) return "HKEY_LOCAL_MACHINE (64-bit view)";
    // Worked out on the first call and kept, as the answer cannot change while the process runs.
    static const char* const text =
        is_wow64() ? "HKEY_LOCAL_MACHINE (32-bit view)" : "HKEY_LOCAL_MACHINE (32-bit Windows, one view)";
    return text;
}

long open(Key base, const char16_t* subkey, Key* key) noexcept {
    HKEY opened = nullptr;
    const LONG result = RegOpenKeyExW(native(base), wide(subkey), 0, KEY_QUERY_VALUE, &opened);
    // On failure the caller's key keeps its earlier value.
    if (result == ERROR_SUCCESS) *key = opened;
    return result;
}

long query(Key key, const char16_t* name, std::uint32_t* type, void* data, std::uint32_t* bytes) noexcept {
    DWORD value_type = 0;
    // On entry the size is the room in data; the call replaces it with the value's size.
    DWORD size = bytes != nullptr ? *bytes : 0;
    const LONG result = RegQueryValueExW(native(key), wide(name), nullptr, &value_type, static_cast<BYTE*>(data),
                                         bytes != nullptr ? &size : nullptr);
    if (type != nullptr && (result == ERROR_SUCCESS || result == ERROR_MORE_DATA)) *type = value_type;
    // ERROR_MORE_DATA also reports the size, so the caller can retry with enough room: 4 bytes
    // offered for a 10-byte value come back as 10. After other errors both outputs stay untouched.
    if (bytes != nullptr && (result == ERROR_SUCCESS || result == ERROR_MORE_DATA)) *bytes = size;
    return result;
}

long close(Key key) noexcept { return RegCloseKey(native(key)); }

}  // namespace kx::platform::machine_registry
