#include "registry_store.hpp"

#include "interned_text.hpp"

#include <algorithm>

namespace kx::platform {
namespace {

constexpr char16_t kSeparator = u'\\';

// The upper-case form the Windows registry compares names in, for the
// letters of ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and the
// full-width Latin letters; any other unit compares as it is.
char16_t fold(char16_t c) noexcept {
    const auto minus = [c](int n) { return static_cast<char16_t>(c - n); };
    if (c < 0x80) return c >= u'a' && c <= u'z' ? minus(0x20) : c;
    if (c >= 0xE0 && c <= 0xFE) return c == 0xF7 ? c : minus(0x20);
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs of upper and lower case; the pairs change parity at 0x139.
        const bool odd_is_lower = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool even_is_lower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if ((odd_is_lower && (c & 1)) || (even_is_lower && !(c & 1))) return minus(1);
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return minus(0x20);
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (c >= 0x430 && c <= 0x44F) return minus(0x20);
    if (c >= 0x450 && c <= 0x45F) return minus(0x50);
    if (c >= 0xFF41 && c <= 0xFF5A) return minus(0x20);
    return c;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::u16string_view a, std::u16string_view b) const noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return fold(x) < fold(y); });
}

std::u16string normalize_key_path(std::u16string_view path) {
    return join_key_path(u"", path);
}

std::u16string join_key_path(std::u16string_view base, std::u16string_view relative) {
    std::u16string joined{base};
    while (!relative.empty()) {
        const std::size_t end = std::min(relative.find(kSeparator), relative.size());
        if (end > 0) {
            if (!joined.empty()) joined += kSeparator;
            joined.append(relative.substr(0, end));
        }
        relative.remove_prefix(std::min(end + 1, relative.size()));
    }
    return joined;
}

const RegistryValue* RegistryKey::find_value(std::u16string_view name) const noexcept {
    const auto found = values_.find(name);
    return found == values_.end() ? nullptr : &found->second;
}

void RegistryKey::set_value(std::u16string name, RegistryValue value) {
    const auto found = values_.find(name);
    if (found != values_.end()) {
        found->second = std::move(value);
    } else {
        values_.emplace(std::move(name), std::move(value));
    }
}

RegistryStore::RegistryStore() {
    keys_.emplace_back();
}

namespace {

// Calls step(component) for each component of a canonical path, in order,
// while it answers true; false if a step stopped the walk.
template <class Step>
bool for_each_component(std::u16string_view canonical_path, Step&& step) {
    while (!canonical_path.empty()) {
        const std::size_t end = std::min(canonical_path.find(kSeparator), canonical_path.size());
        if (!step(canonical_path.substr(0, end))) return false;
        canonical_path.remove_prefix(std::min(end + 1, canonical_path.size()));
    }
    return true;
}

}  // namespace

const RegistryKey* RegistryStore::find_key(std::u16string_view canonical_path) const noexcept {
    std::size_t key = 0;
    const bool found = for_each_component(canonical_path, [&](std::u16string_view name) noexcept {
        const auto subkey = subkeys_.find(SubkeyNameView{key, name});
        if (subkey == subkeys_.end()) return false;
        key = subkey->second;
        return true;
    });
    return found ? &keys_[key] : nullptr;
}

RegistryKey& RegistryStore::add_key(std::u16string_view canonical_path) {
    std::size_t key = 0;
    for_each_component(canonical_path, [&](std::u16string_view name) {
        auto subkey = subkeys_.find(SubkeyNameView{key, name});
        if (subkey == subkeys_.end()) {
            // A key left without a name by a throw is never found; the
            // parse that throws drops the store anyway.
            keys_.emplace_back();
            subkey = subkeys_.emplace(SubkeyName{key, std::u16string{name}}, keys_.size() - 1).first;
        }
        key = subkey->second;
        return true;
    });
    return keys_[key];
}

std::uint32_t RegistryStore::add_file(std::string_view name) {
    files_.push_back(interned_text(name));
    return static_cast<std::uint32_t>(files_.size() - 1);
}

const char* RegistryStore::file_name(std::uint32_t file) const noexcept {
    return file < files_.size() ? files_[file] : "";
}

void RegistryStore::add_skipped(SkippedLine skipped) {
    ++skipped_count_;
    if (skipped_.size() < kSkippedLinesKept) skipped_.push_back(skipped);
}

}  // namespace kx::platform
