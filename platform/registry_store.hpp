// The registry's in-memory form: keys by path, values by name, both compared
// without regard to case. Built once by the parser, then only read.
#ifndef KXPLATFORM_REGISTRY_STORE_HPP
#define KXPLATFORM_REGISTRY_STORE_HPP

#include <cstddef>
#include <cstdint>
#include <deque>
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

// Each key is stored once, by its parent and its own name, so that the store
// grows with the length of the paths read, not with the square of their
// depth; a path is found one component at a time.
class RegistryStore {
public:
    RegistryStore();  // holds the root key

    // The key at a canonical path; null if there is none.
    const RegistryKey* find_key(std::u16string_view canonical_path) const noexcept;
    // The key at a canonical path, created with every key above it if needed.
    RegistryKey& add_key(std::u16string_view canonical_path);

private:
    struct SubkeyName {
        std::size_t parent;  // index in keys_
        std::u16string name;
    };
    struct SubkeyNameView {
        std::size_t parent;
        std::u16string_view name;
    };
    struct SubkeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            if (a.parent != b.parent) return a.parent < b.parent;
            return CaseInsensitiveLess{}(a.name, b.name);
        }
    };

    std::deque<RegistryKey> keys_;  // keys_[0] is the root; a key never moves
    std::map<SubkeyName, std::size_t, SubkeyLess> subkeys_;  // to the index in keys_
};

}  // namespace kx::platform

#endif  // KXPLATFORM_REGISTRY_STORE_HPP
