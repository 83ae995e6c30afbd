// KXCodeGeneratorW: the bridge between a CPU object and the code generator
// libraries found through the registry.
#ifndef KX_GENERATOR_CODE_GENERATOR_W_HPP
#define KX_GENERATOR_CODE_GENERATOR_W_HPP

#include <array>
#include <cstdint>

#include "generator/entry_points.hpp"
#include "generator/generator_library.hpp"
#include "kxcodegen.h"
#include "kxplatform.h"

// Finds up to three code generator libraries (main, PKT, TL) through the
// registry, loads each and creates one generator object in each; Open selects
// one by CPU type; every other call goes to the selected library's entry
// point with the selected generator first. While no loaded library is
// selected every call but Open answers 0x4000004 and reaches no library.
//
// Where the libraries fall short of their contract:
// - A library that loads but lacks ObjectNew or ObjectDelete is refused at
//   discovery: it is freed at once and counts as absent (no generator object
//   is made that could not be deleted again). Checking for ObjectDelete there
//   is one extra lookup of that name per library.
// - A call whose entry point the selected library lacks answers 0x4000005
//   (KXCPU_NO_ENTRY_POINT) and calls nothing; the name is looked up again on
//   the next call, since only found addresses are cached. A failing Open of
//   that kind leaves the last opened CPU type as it was.
//
// "The library selected before" is which of the three was chosen, not its
// module: the loader gives one module per file, so keys that name the same
// file would otherwise count as one library, and a switch between them would
// keep the cache (and skip the new library's Open lookup).
//
// A bridge is used by one thread at a time; two bridges share nothing but the
// loaded modules, which the loader counts. Standard-layout, laid out as nine
// machine words, the cache of 13 entry point addresses and the selection.
class KXCodeGeneratorW {
public:
    KXCodeGeneratorW();  // discovery; throws only std::bad_alloc
    ~KXCodeGeneratorW(); // Close, then ObjectDelete and unload main, PKT, TL
    KXCodeGeneratorW(const KXCodeGeneratorW&) = delete;
    KXCodeGeneratorW& operator=(const KXCodeGeneratorW&) = delete;

    std::uint32_t Open(std::uint32_t cpu_type, const void* const* items, std::uint32_t count);

    // The calls of the conversions, defined here so that each is inlined
    // into its caller: one test of the cached address and the call itself.
    std::uint32_t Close() { return call<EntryPoint::Close>(); }
    std::uint32_t SetParameterBlock(const void* const* items, std::uint32_t count) {
        return call<EntryPoint::SetParameterBlock>(items, count);
    }
    std::uint32_t ChangePToMcode(std::uintptr_t* request, std::uint32_t* value) {
        return call<EntryPoint::ChangePToMcode>(request, value);
    }
    std::uint32_t ChangeTextToDevcode(const char16_t* text, std::uint32_t option, DevCode* record) {
        return call<EntryPoint::ChangeTextToDevcode>(text, option, record);
    }
    std::uint32_t ChangeTextToEdevcode(const char16_t* text, std::uint32_t option, EDevCode* record) {
        return call<EntryPoint::ChangeTextToEdevcode>(text, option, record);
    }
    std::uint32_t ChangeEdevToTextcode(const EDevCode* record, std::uint32_t option, char16_t* text) {
        return call<EntryPoint::ChangeEdevToTextcode>(record, option, text);
    }
    std::uint32_t ChangeEDevListToMonitorSequence(std::uint32_t value, EDevCode* list,
                                                  std::uint32_t count, std::uint32_t value2,
                                                  std::uint32_t value3) {
        return call<EntryPoint::ChangeEDevListToMonitorSequence>(value, list, count, value2, value3);
    }
    std::uint32_t CheckDeviceKind(const DevCode* record, std::uint32_t* flag) {
        return call<EntryPoint::CheckDeviceKind>(record, flag);
    }
    std::uint32_t CheckEDeviceKind(const EDevCode* record, std::int16_t* kind) {
        return call<EntryPoint::CheckEDeviceKind>(record, kind);
    }
    std::uint32_t CheckEDeviceKindDetail(const EDevCode* record, std::int16_t* kind, std::int16_t* detail) {
        return call<EntryPoint::CheckEDeviceKindDetail>(record, kind, detail);
    }
    std::uint32_t CheckEDeviceRange(const EDevCode* record, std::uint16_t* flag) {
        return call<EntryPoint::CheckEDeviceRange>(record, flag);
    }
    std::uint32_t ReadEDeviceRange(const EDevCode* record, std::int64_t* bound, std::int64_t* extension) {
        return call<EntryPoint::ReadEDeviceRange>(record, bound, extension);
    }

    // The CPU type of the last Open that succeeded; 0 for none.
    std::uint32_t last_opened_cpu_type() const { return last_opened_cpu_type_; }

private:
    struct Layout;
    using EntryPoint = kx::generator::EntryPoint;
    using GeneratorLibrary = kx::generator::GeneratorLibrary;

    const GeneratorLibrary& library_for(std::uint32_t cpu_type) const noexcept;
    bool keeps_entry_points(const GeneratorLibrary& chosen, std::uint32_t cpu_type) const noexcept;
    // Calls the entry point with the selected generator first, binding it if
    // it is not cached. A cached entry point (every call after the first)
    // costs one test and the call. (Not noexcept, like the entry points it
    // calls; no entry point lets an exception out.)
    template <EntryPoint entry, class... Args>
    std::uint32_t call(Args... args) {
        if (void* address = entry_points_[kx::generator::index_of(entry)]) return invoke<entry>(address, args...);
        return bind_and_call<entry>(args...);
    }
    template <EntryPoint entry, class... Args>
    [[gnu::noinline]] std::uint32_t bind_and_call(Args... args) {
        void* address = bind(entry);
        if (address == nullptr) return unbound_answer();
        return invoke<entry>(address, args...);
    }
    template <EntryPoint entry, class... Args>
    std::uint32_t invoke(void* address, Args... args) {
        using Fn = typename kx::generator::EntryPointType<entry>::type;
        return reinterpret_cast<Fn>(address)(selected_generator_, args...);
    }
    // Looks the entry point up in the selected library and caches what it
    // finds; null when no library is selected or it lacks the entry point.
    void* bind(EntryPoint entry) noexcept;
    // The answer for an entry point bind found no address for.
    std::uint32_t unbound_answer() const noexcept;

    kx_module selected_module_ = nullptr; // not owned: one of the three below, or none
    kx_gen selected_generator_ = 0;
    GeneratorLibrary main_;
    GeneratorLibrary pkt_;
    std::uint32_t last_opened_cpu_type_ = 0;
    GeneratorLibrary tl_;
    std::array<void*, kx::generator::kEntryPointCount> entry_points_{};
    // Which of main_, pkt_ and tl_ the last Open chose; none before.
    const GeneratorLibrary* selected_library_ = nullptr;
};

#endif  // KX_GENERATOR_CODE_GENERATOR_W_HPP
