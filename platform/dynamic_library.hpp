// Loading a library by path and finding its symbols: the part of the loader
// that each operating system provides (posix/, win32/). The loader around it
// (loader.cpp) adds the lookup observer and keeps the reason of the last
// failure per thread.
#ifndef KXPLATFORM_DYNAMIC_LIBRARY_HPP
#define KXPLATFORM_DYNAMIC_LIBRARY_HPP

#include <span>
#include <string_view>

namespace kx::platform::dynamic_library {

// The library at path (a non-empty path), or null with the reason written to
// why (NUL-terminated, cut to fit). Throws only std::bad_alloc.
void* open(std::u16string_view path, std::span<char> why);
// The symbol, or null with the reason written to why.
void* symbol(void* library, const char* name, std::span<char> why) noexcept;
void close(void* library) noexcept;

}  // namespace kx::platform::dynamic_library

#endif  // KXPLATFORM_DYNAMIC_LIBRARY_HPP
