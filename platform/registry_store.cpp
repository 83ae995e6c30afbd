#include "registry_store.hpp"

#include <algorithm>

namespace kx::platform {
namespace {

constexpr char16_t kSeparator = u'\\';

char16_t fold(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

bool AsciiCaseLess::operator()(std::u16string_view a, std::u16string_view b) const noexcept {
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
    keys_.try_emplace(std::u16string{});
}

const RegistryKey* RegistryStore::find_key(std::u16string_view canonical_path) const noexcept {
    const auto found = keys_.find(canonical_path);
    return found == keys_.end() ? nullptr : &found->second;
}

RegistryKey& RegistryStore::add_key(std::u16string_view canonical_path) {
    // Every prefix that ends before a separator is a key above this one.
    for (std::size_t end = canonical_path.find(kSeparator); end != std::u16string_view::npos;
         end = canonical_path.find(kSeparator, end + 1)) {
        const std::u16string_view above = canonical_path.substr(0, end);
        if (keys_.find(above) == keys_.end()) keys_.try_emplace(std::u16string{above});
    }
    const auto found = keys_.find(canonical_path);
    if (found != keys_.end()) return found->second;
    return keys_.try_emplace(std::u16string{canonical_path}).first->second;
}

}  // namespace kx::platform
