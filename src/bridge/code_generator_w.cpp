#include "bridge/code_generator_w.hpp"

#include <cstddef>
#include <string>
#include <type_traits>

#include "bridge/generator_selection.hpp"
#include "bridge/registry_value.hpp"
#include "kxcpu_plc_va.h"

using kx::bridge::GeneratorLibrary;

struct KXCodeGeneratorW::Layout {
    static constexpr std::size_t word = sizeof(std::uintptr_t);
    static_assert(std::is_standard_layout_v<KXCodeGeneratorW>);
    static_assert(offsetof(KXCodeGeneratorW, selected_module_) == 0 * word);
    static_assert(offsetof(KXCodeGeneratorW, selected_generator_) == 1 * word);
    static_assert(offsetof(KXCodeGeneratorW, main_) == 2 * word);
    static_assert(offsetof(KXCodeGeneratorW, pkt_) == 4 * word);
    static_assert(offsetof(KXCodeGeneratorW, last_opened_cpu_type_) == 6 * word);
    static_assert(offsetof(KXCodeGeneratorW, tl_) == 7 * word);
    static_assert(offsetof(KXCodeGeneratorW, entry_points_) == 9 * word);
    static_assert(offsetof(KXCodeGeneratorW, selected_library_) ==
                  (9 + kx::bridge::kCachedEntryPoints) * word);
    static_assert(sizeof(KXCodeGeneratorW) == (10 + kx::bridge::kCachedEntryPoints) * word);
    static_assert(word != 4 || sizeof(KXCodeGeneratorW) == 92, "the i386 layout");
};

namespace {

using namespace kx::bridge;

constexpr std::uint32_t bits_8_to_15(std::uint32_t type) { return (type >> 8) & 0xFFu; }

// One discovery block: InstallPath, then the library's name, then the load.
// false when a registry read failed, which ends discovery; a library that
// does not load does not.
bool load_from_registry(GeneratorLibrary& library, GeneratorKind kind) {
    const LibraryLocation location = locate_library(kind);
    if (!location.found()) return false;
    library.load(location.path().c_str());
    return true;
}

}  // namespace

KXCodeGeneratorW::KXCodeGeneratorW() {
    // A throw from here on leaves through the members' destructors, which
    // delete the generator objects made so far and unload their libraries.
    if (!load_from_registry(main_, GeneratorKind::Main)) return;
    if (!load_from_registry(pkt_, GeneratorKind::Pkt)) return;
    load_from_registry(tl_, GeneratorKind::Tl);
}

KXCodeGeneratorW::~KXCodeGeneratorW() {
    // Close answers 0x4000004 by itself when no loaded library is selected.
    Close();
    main_.unload();
    pkt_.unload();
    tl_.unload();
    selected_module_ = nullptr;
    selected_generator_ = 0;
    selected_library_ = nullptr;
}

const GeneratorLibrary& KXCodeGeneratorW::library_for(std::uint32_t cpu_type) const noexcept {
    if (is_pkt_type(cpu_type)) return pkt_;
    if (is_tl_type(cpu_type)) return tl_;
    return main_;
}

bool KXCodeGeneratorW::keeps_entry_points(const GeneratorLibrary& chosen,
                                          std::uint32_t cpu_type) const noexcept {
    const std::uint32_t last = last_opened_cpu_type_;
    return &chosen == selected_library_ && last != 0 &&
           bits_8_to_15(last) == bits_8_to_15(cpu_type) &&
           is_1041_type(last) == is_1041_type(cpu_type) && is_tl_type(last) == is_tl_type(cpu_type);
}

// Cached addresses belong to the selected module: Open clears them whenever
// it selects another (a library selected no more leaves none behind).
void* KXCodeGeneratorW::bind(EntryPoint entry) noexcept {
    if (selected_module_ == nullptr) return nullptr;
    void*& address = entry_points_[kx::bridge::cache_slot(entry)];
    address = kx_module_symbol(selected_module_, kx::bridge::name_of(entry));
    return address;
}

std::uint32_t KXCodeGeneratorW::unbound_answer() const noexcept {
    return selected_module_ == nullptr ? KXCPU_NO_GENERATOR : KXCPU_NO_ENTRY_POINT;
}

std::uint32_t KXCodeGeneratorW::Open(std::uint32_t cpu_type, const void* const* items,
                                     std::uint32_t count) noexcept {
    const GeneratorLibrary& chosen = library_for(cpu_type);
    if (!keeps_entry_points(chosen, cpu_type)) entry_points_.fill(nullptr);
    selected_library_ = &chosen;
    selected_module_ = chosen.module();
    selected_generator_ = chosen.generator();
    const std::uint32_t result = call<EntryPoint::Open>(cpu_type, items, count);
    if (result == 0) last_opened_cpu_type_ = cpu_type;
    return result;
}
