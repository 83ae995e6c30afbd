// The registry's in-memory form: keys by path, values by name, both compared
// without regard to case. Built once by the parser, then only read.
#ifndef KXPLATFORM_REGISTRY_STORE_HPP
#define KXPLATFORM_REGISTRY_STORE_HPP

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kx::platform {

struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept;
};

// A key path in its canonical form: components joined by one backslash, empty
// components dropped ("\A\\B\" is "A\B"); "" is the root key. Throws only
// std::bad_alloc.
std::u16string normalize_key_path(std::u16string_view path);
// base (canonical) followed by relative, in canonical form.
std::u16string join_key_path(std::u16string_view base, std::u16string_view relative);

struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<unsigned char> data;  // exactly the bytes a query returns
};

class RegistryKey {
public:
    // "" names the key's default value.
    const RegistryValue* find_value(std::u16string_view name) const noexcept;
    // A value of the same name (in any case) is replaced.
    void set_value(std::u16string name, RegistryValue value);

private:
    std::map<std::u16string, RegistryValue, CaseInsensitiveLess> values_;
};

class RegistryStore {
public:
    RegistryStore();  // holds the root key

    // The key at a canonical path; null if there is none.
    const RegistryKey* find_key(std::u16string_view canonical_path) const noexcept;
    // The key at a canonical path, created with every key above it if needed.
    RegistryKey& add_key(std::u16string_view canonical_path);

private:
    std::map<std::u16string, RegistryKey, CaseInsensitiveLess> keys_;
};

}  // namespace kx::platform

#endif  // KXPLATFORM_REGISTRY_STORE_HPP
