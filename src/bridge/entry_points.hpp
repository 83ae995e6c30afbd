// The entry points the bridge binds by name and keeps in its cache, in cache
// order, each with its name and its function pointer type.
#ifndef KX_BRIDGE_ENTRY_POINTS_HPP
#define KX_BRIDGE_ENTRY_POINTS_HPP

#include <cstddef>
#include <iterator>

#include "kxcodegen.h"

// KX_GEN_ENTRY_POINTS (kxcodegen.h) gives the names in cache order.
namespace kx::bridge {

enum class EntryPoint : std::size_t {
#define KX_BRIDGE_ENTRY_ENUM_(name) name,
    KX_GEN_ENTRY_POINTS(KX_BRIDGE_ENTRY_ENUM_)
#undef KX_BRIDGE_ENTRY_ENUM_
};

inline constexpr const char* kEntryPointNames[] = {
#define KX_BRIDGE_ENTRY_NAME_(name) #name,
    KX_GEN_ENTRY_POINTS(KX_BRIDGE_ENTRY_NAME_)
#undef KX_BRIDGE_ENTRY_NAME_
};

inline constexpr std::size_t kEntryPointCount = std::size(kEntryPointNames);

constexpr std::size_t index_of(EntryPoint entry) { return static_cast<std::size_t>(entry); }
constexpr const char* name_of(EntryPoint entry) { return kEntryPointNames[index_of(entry)]; }

// The function pointer type of an entry point.
template <EntryPoint>
struct EntryPointType;
#define KX_BRIDGE_ENTRY_TYPE_(name)           \
    template <>                               \
    struct EntryPointType<EntryPoint::name> { \
        using type = kx_gen_##name##_fn;      \
    };
KX_GEN_ENTRY_POINTS(KX_BRIDGE_ENTRY_TYPE_)
#undef KX_BRIDGE_ENTRY_TYPE_

}  // namespace kx::bridge

#endif  // KX_BRIDGE_ENTRY_POINTS_HPP
