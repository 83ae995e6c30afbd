// Every function of the code generator library contract, in the order of
// KX_GEN_EXPORTS (kxcodegen.h), each with its name and function pointer type:
// the one C++ view of that list, shared by the bridge, kxcpu conform and the
// fake libraries of the tests. The bridge keeps the entry points after
// ObjectNew and ObjectDelete (KX_GEN_ENTRY_POINTS) in its cache, in order.
#ifndef KX_BRIDGE_ENTRY_POINTS_HPP
#define KX_BRIDGE_ENTRY_POINTS_HPP

#include <cstddef>
#include <iterator>

#include "kxcodegen.h"

namespace kx::bridge {

enum class EntryPoint : std::size_t {
#define KX_BRIDGE_ENTRY_ENUM_(name) name,
    KX_GEN_EXPORTS(KX_BRIDGE_ENTRY_ENUM_)
#undef KX_BRIDGE_ENTRY_ENUM_
};

inline constexpr const char* kEntryPointNames[] = {
#define KX_BRIDGE_ENTRY_NAME_(name) #name,
    KX_GEN_EXPORTS(KX_BRIDGE_ENTRY_NAME_)
#undef KX_BRIDGE_ENTRY_NAME_
};

// All of them: ObjectNew, ObjectDelete and the entry points.
inline constexpr std::size_t kEntryPointCount = std::size(kEntryPointNames);

constexpr const char* name_of(EntryPoint entry) { return kEntryPointNames[static_cast<std::size_t>(entry)]; }

// The function pointer type of each.
template <EntryPoint>
struct EntryPointType;
#define KX_BRIDGE_ENTRY_TYPE_(name)           \
    template <>                               \
    struct EntryPointType<EntryPoint::name> { \
        using type = kx_gen_##name##_fn;      \
    };
KX_GEN_EXPORTS(KX_BRIDGE_ENTRY_TYPE_)
#undef KX_BRIDGE_ENTRY_TYPE_

// The cache: one slot for each of KX_GEN_ENTRY_POINTS, from Open on.
inline constexpr std::size_t kFirstCached = static_cast<std::size_t>(EntryPoint::Open);
inline constexpr std::size_t kCachedEntryPoints = kEntryPointCount - kFirstCached;
#define KX_BRIDGE_ENTRY_ONE_(name) +1
static_assert(kCachedEntryPoints == 0 KX_GEN_ENTRY_POINTS(KX_BRIDGE_ENTRY_ONE_));
#undef KX_BRIDGE_ENTRY_ONE_

constexpr bool is_cached(EntryPoint entry) { return static_cast<std::size_t>(entry) >= kFirstCached; }
constexpr std::size_t cache_slot(EntryPoint entry) { return static_cast<std::size_t>(entry) - kFirstCached; }

}  // namespace kx::bridge

#endif  // KX_BRIDGE_ENTRY_POINTS_HPP
