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

#include "kxplatform.h"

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
    std::uint32_t file = 0;           // the store's file it came from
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

// A line the parser could not read, and why (a text of static storage).
struct SkippedLine {
    std::uint32_t line = 0;  // from 1; 0 for a file that could not be read
    const char* reason = "";
    std::uint32_t file = 0;  // the store's file it is in
};

// Each key is stored once, by its parent and its own name, so that the store
// grows with the length of the paths read, not with the square of their
// depth; a path is found one component at a time.
class RegistryStore {
public:
    // The skipped lines kept: enough to explain a broken file, bounded for
    // one that is not a registry file at all.
    static constexpr std::size_t kSkippedLinesKept = KX_REGISTRY_SKIPPED_LINES_KEPT;

    RegistryStore();  // holds the root key

    // The key at a canonical path; null if there is none.
    const RegistryKey* find_key(std::u16string_view canonical_path) const noexcept;
    // The key at a canonical path, created with every key above it if needed.
    RegistryKey& add_key(std::u16string_view canonical_path);

    // The files read into the store, in order: the registry file, then its
    // fragments. A name stays valid for the life of the process. A store
    // without a file (text) has one named "".
    std::uint32_t add_file(std::string_view name);
    const char* file_name(std::uint32_t file) const noexcept;

    // What the parser skipped, in file order: the first kSkippedLinesKept
    // lines, and how many there were in all.
    void add_skipped(SkippedLine skipped);
    const std::vector<SkippedLine>& skipped() const noexcept { return skipped_; }
    std::size_t skipped_count() const noexcept { return skipped_count_; }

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
    std::vector<SkippedLine> skipped_;
    std::size_t skipped_count_ = 0;
    std::vector<const char*> files_;
};

}  // namespace kx::platform

#endif  // KXPLATFORM_REGISTRY_STORE_HPP
