// C++ ownership over the kxplatform C API, for the project's own code.
#ifndef KXPLATFORM_HPP
#define KXPLATFORM_HPP

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "kxplatform.h"

namespace kx {

// Owns one reference to a host string. The empty string is a null kx_wstr.
class WString {
public:
    WString() noexcept = default;
    WString(const WString& other) noexcept : s_(kx_wstr_copy(other.s_)) {}
    WString(WString&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
    WString& operator=(WString other) noexcept {
        std::swap(s_, other.s_);
        return *this;
    }
    ~WString() { kx_wstr_release(s_); }

    // Takes over a reference the caller holds.
    static WString adopt(kx_wstr s) noexcept { return WString(s); }
    // Takes a reference of its own to a string someone else holds.
    static WString share(kx_wstr s) noexcept { return WString(kx_wstr_copy(s)); }
    // A new string; an empty one (null) when count is 0 or memory runs out.
    static WString from_utf16(std::u16string_view units) noexcept {
        return WString(kx_wstr_from_utf16(units.data(), units.size()));
    }
    static WString from_utf8(const char* text) noexcept { return WString(kx_wstr_from_utf8(text)); }
    // Up to a NUL in text. Throws std::bad_alloc (for the NUL-terminated copy).
    static WString from_utf8(std::string_view text) { return from_utf8(std::string(text).c_str()); }

    kx_wstr get() const noexcept { return s_; }
    // Gives up ownership of the reference.
    kx_wstr release() noexcept { return std::exchange(s_, nullptr); }
    std::u16string_view view() const noexcept { return {kx_wstr_units(s_), kx_wstr_length(s_)}; }
    std::size_t size() const noexcept { return kx_wstr_length(s_); }
    // Throws std::bad_alloc.
    std::string to_utf8() const {
        std::string text(kx_wstr_to_utf8(s_, nullptr, 0), '\0');
        kx_wstr_to_utf8(s_, text.data(), text.size() + 1);
        return text;
    }
    bool empty() const noexcept { return s_ == nullptr || kx_wstr_length(s_) == 0; }

    friend bool operator==(const WString& a, const WString& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const WString& a, std::u16string_view b) noexcept { return a.view() == b; }

private:
    explicit WString(kx_wstr s) noexcept : s_(s) {}
    kx_wstr s_ = nullptr;
};

// Frees task memory.
struct TaskFree {
    void operator()(void* p) const noexcept { kx_task_free(p); }
};
template <class T>
using TaskPtr = std::unique_ptr<T, TaskFree>;

// Owns one load of a module.
struct ModuleFree {
    void operator()(kx_module_* m) const noexcept { kx_module_free(m); }
};
using Module = std::unique_ptr<kx_module_, ModuleFree>;

// Closes one open registry key.
struct RegKeyClose {
    void operator()(kx_reg_key_* key) const noexcept { kx_reg_close_key(key); }
};
using RegKey = std::unique_ptr<kx_reg_key_, RegKeyClose>;

}  // namespace kx

#endif  // KXPLATFORM_HPP
