// The host string type: UTF-16 units behind a hidden header, shared by
// reference count. The kx_wstr value points at the first unit.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "c_boundary.hpp"
#include "kxplatform.h"
#include "utf.hpp"

namespace kx::platform {
namespace {

struct StringHeader {
    mutable std::atomic<std::size_t> references;
    std::size_t length;
    std::size_t capacity; // the units there is room for, the NUL not counted
};
static_assert(alignof(StringHeader) >= alignof(char16_t));

const StringHeader* header_of(kx_wstr s) noexcept {
    return reinterpret_cast<const StringHeader*>(s) - 1;
}

// Strings up to this length are copied unit by unit: for them a memcpy call
// costs more than the copy. (Most host strings are designations.)
constexpr std::size_t kShortString = 4;

// A new string holding a copy of the units; null when memory runs out.
kx_wstr make_string(const char16_t* units, std::size_t count) noexcept {
    constexpr std::size_t max_count =
        (std::numeric_limits<std::size_t>::max() - sizeof(StringHeader)) / sizeof(char16_t) - 1;
    if (count == 0 || units == nullptr || count > max_count) return nullptr;

    void* block = kx_task_alloc(sizeof(StringHeader) + (count + 1) * sizeof(char16_t));
    if (block == nullptr) return nullptr;
    auto* header = ::new (block) StringHeader{{1}, count, count};
    auto* text = reinterpret_cast<char16_t*>(header + 1);
    if (count <= kShortString) {
        for (std::size_t i = 0; i < count; ++i) text[i] = units[i];
    } else {
        std::memcpy(text, units, count * sizeof(char16_t));
    }
    text[count] = u'\0';
    return text;
}

// Gives up one reference to a string (not NULL); the last one frees it. The
// holder of the only reference frees it without the atomic decrement: no
// other thread holds one it could copy.
void release_string(kx_wstr s) noexcept {
    const StringHeader* header = header_of(s);
    if (header->references.load(std::memory_order_acquire) != 1 &&
        header->references.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    header->~StringHeader();
    kx_task_free(const_cast<StringHeader*>(header));
}

}  // namespace
}  // namespace kx::platform

using kx::platform::header_of;
using kx::platform::make_string;
using kx::platform::release_string;

extern "C" {

kx_wstr kx_wstr_from_utf16(const char16_t* units, size_t count) {
    return make_string(units, count);
}

kx_wstr kx_wstr_from_utf8(const char* text) {
    if (text == nullptr) return nullptr;
    return kx::platform::guarded<kx_wstr>(nullptr, [&] {
        const std::u16string units = kx::platform::utf::to_utf16(text);
        return make_string(units.data(), units.size());
    });
}

kx_wstr kx_wstr_copy(kx_wstr s) {
    if (s != nullptr) header_of(s)->references.fetch_add(1, std::memory_order_relaxed);
    return s;
}

void kx_wstr_release(kx_wstr s) {
    if (s != nullptr) release_string(s);
}

size_t kx_wstr_length(kx_wstr s) {
    return s == nullptr ? 0 : header_of(s)->length;
}

const char16_t* kx_wstr_units(kx_wstr s) {
    return s == nullptr ? u"" : s;
}

int kx_wstr_assign(kx_wstr* s, const char16_t* units, size_t count) {
    if (s == nullptr) return -1;
    kx_wstr replacement = nullptr;
    if (count != 0) {
        replacement = make_string(units, count);
        if (replacement == nullptr) return -1;
    }
    // Release only after the copy: units may point into the old string.
    if (*s != nullptr) release_string(*s);
    *s = replacement;
    return 0;
}

int kx_wstr_overwrite(kx_wstr s, const char16_t* units, size_t count) {
    if (s == nullptr || units == nullptr || count == 0) return -1;
    auto* header = const_cast<kx::platform::StringHeader*>(header_of(s));
    if (header->references.load(std::memory_order_acquire) != 1 || count > header->capacity) return -1;
    auto* text = const_cast<char16_t*>(s);
    std::memmove(text, units, count * sizeof(char16_t)); // units may lie in the string itself
    text[count] = u'\0';
    header->length = count;
    return 0;
}

size_t kx_wstr_to_utf8(kx_wstr s, char* out, size_t capacity) {
    if (out == nullptr) capacity = 0;
    const std::u16string_view units{kx_wstr_units(s), kx_wstr_length(s)};
    std::size_t needed = 0;
    std::size_t written = 0;
    bool cut = capacity == 0;
    char encoded[4];
    for (std::size_t i = 0; i < units.size();) {
        const std::size_t n = kx::platform::utf::encode_utf8(kx::platform::utf::next_from_utf16(units, i), encoded);
        needed += n;
        // Once one character does not fit, none after it is written either.
        if (!cut && written + n < capacity) {
            std::memcpy(out + written, encoded, n);
            written += n;
        } else {
            cut = true;
        }
    }
    if (capacity > 0) out[written] = '\0';
    return needed;
}

}  // extern "C"
