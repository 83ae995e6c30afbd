// KXCodeGeneratorW: the bridge between a CPU object and the code generator
// libraries found through the registry.
#ifndef KX_BRIDGE_CODE_GENERATOR_W_HPP
#define KX_BRIDGE_CODE_GENERATOR_W_HPP

#include <array>
#include <cstdint>

#include "bridge/entry_points.hpp"
#include "bridge/generator_buffers.hpp"
#include "bridge/generator_library.hpp"
#include "kxcodegen.h"
#include "kxplatform.h"

namespace kx::bridge {

// The bridge's answer for a call whose entry point threw an exception: in
// the plug-in's own code space, beside its 0x4000004 and 0x4000005. Every
// call site maps it to its step's code (generator_failure), so it never
// reaches a host; a library that answers this very value is taken as one
// that threw.
inline constexpr std::uint32_t kGeneratorThrew = 0x04000006u;

}  // namespace kx::bridge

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
// - A call whose entry point throws a C++ exception answers
//   kGeneratorThrew; an ObjectNew that throws leaves its library absent, an
//   ObjectDelete that throws does not stop the teardown. (Not in the 32-bit
//   Windows DLL, where the exception cannot unwind into the plug-in: see
//   docs/exports.md.)
// - Each output has room behind it, and only the contract's part of it is
//   read (generator_buffers.hpp).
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
    // The memory handed to the entry points for their outputs.
    template <class T>
    using Output = kx::bridge::Output<T>;
    using ReverseText = kx::bridge::ReverseText;
    using MonitorEntry = kx::bridge::MonitorEntry;

    KXCodeGeneratorW();  // discovery; throws only std::bad_alloc
    ~KXCodeGeneratorW(); // Close, then ObjectDelete and unload main, PKT, TL
    KXCodeGeneratorW(const KXCodeGeneratorW&) = delete;
    KXCodeGeneratorW& operator=(const KXCodeGeneratorW&) = delete;

    std::uint32_t Open(std::uint32_t cpu_type, const void* const* items, std::uint32_t count) noexcept;

    // The calls of the conversions, defined here so that each is inlined
    // into its caller: one test of the cached address and the call itself.
    // Each output is handed over with room behind it (generator_buffers.hpp);
    // the monitor list is one entry.
    std::uint32_t Close() noexcept { return call<EntryPoint::Close>(); }
    std::uint32_t SetParameterBlock(const void* const* items, std::uint32_t count) noexcept {
        return call<EntryPoint::SetParameterBlock>(items, count);
    }
    std::uint32_t ChangePToMcode(Output<KXProgramRequest>& request, Output<std::uint32_t>& value) noexcept {
        return call<EntryPoint::ChangePToMcode>(reinterpret_cast<std::uintptr_t*>(request.get()),
                                                value.get());
    }
    std::uint32_t ChangeTextToDevcode(const char16_t* text, std::uint32_t option,
                                      Output<DevCode>& record) noexcept {
        return call<EntryPoint::ChangeTextToDevcode>(text, option, record.get());
    }
    std::uint32_t ChangeTextToEdevcode(const char16_t* text, std::uint32_t option,
                                       Output<EDevCode>& record) noexcept {
        return call<EntryPoint::ChangeTextToEdevcode>(text, option, record.get());
    }
    std::uint32_t ChangeEdevToTextcode(const EDevCode* record, std::uint32_t option,
                                       ReverseText& text) noexcept {
        return call<EntryPoint::ChangeEdevToTextcode>(record, option, text.get());
    }
    std::uint32_t ChangeEDevListToMonitorSequence(std::uint32_t value, MonitorEntry& list,
                                                  std::uint32_t value2, std::uint32_t value3) noexcept {
        return call<EntryPoint::ChangeEDevListToMonitorSequence>(value, list.get(), std::uint32_t{1},
                                                                 value2, value3);
    }
    std::uint32_t CheckDeviceKind(const DevCode* record, Output<std::uint32_t>& flag) noexcept {
        return call<EntryPoint::CheckDeviceKind>(record, flag.get());
    }
    std::uint32_t CheckEDeviceKind(const EDevCode* record, Output<std::int16_t>& kind) noexcept {
        return call<EntryPoint::CheckEDeviceKind>(record, kind.get());
    }
    std::uint32_t CheckEDeviceKindDetail(const EDevCode* record, Output<std::int16_t>& kind,
                                         Output<std::int16_t>& detail) noexcept {
        return call<EntryPoint::CheckEDeviceKindDetail>(record, kind.get(), detail.get());
    }
    std::uint32_t CheckEDeviceRange(const EDevCode* record, Output<std::uint16_t>& flag) noexcept {
        return call<EntryPoint::CheckEDeviceRange>(record, flag.get());
    }
    std::uint32_t ReadEDeviceRange(const EDevCode* record, Output<std::int64_t>& bound,
                                   Output<std::int64_t>& extension) noexcept {
        return call<EntryPoint::ReadEDeviceRange>(record, bound.get(), extension.get());
    }

    // The CPU type of the last Open that succeeded; 0 for none.
    std::uint32_t last_opened_cpu_type() const { return last_opened_cpu_type_; }

private:
    struct Layout;
    using EntryPoint = kx::bridge::EntryPoint;
    using GeneratorLibrary = kx::bridge::GeneratorLibrary;

    const GeneratorLibrary& library_for(std::uint32_t cpu_type) const noexcept;
    bool keeps_entry_points(const GeneratorLibrary& chosen, std::uint32_t cpu_type) const noexcept;
    // Calls the entry point with the selected generator first, binding it if
    // it is not cached. A cached entry point (every call after the first)
    // costs one test and the call.
    template <EntryPoint entry, class... Args>
    std::uint32_t call(Args... args) noexcept {
        static_assert(kx::bridge::is_cached(entry), "ObjectNew and ObjectDelete are the libraries' own");
        if (void* address = entry_points_[kx::bridge::cache_slot(entry)]) return invoke<entry>(address, args...);
        return bind_and_call<entry>(args...);
    }
    template <EntryPoint entry, class... Args>
    [[gnu::noinline]] std::uint32_t bind_and_call(Args... args) noexcept {
        void* address = bind(entry);
        if (address == nullptr) return unbound_answer();
        return invoke<entry>(address, args...);
    }
    // The entry point's answer, or kGeneratorThrew when it lets an exception
    // out (which would otherwise end the host: every operation is noexcept).
    // The handler costs nothing until something throws.
    template <EntryPoint entry, class... Args>
    std::uint32_t invoke(void* address, Args... args) noexcept {
        using Fn = typename kx::bridge::EntryPointType<entry>::type;
        try {
            return reinterpret_cast<Fn>(address)(selected_generator_, args...);
        } catch (...) {
            return kx::bridge::kGeneratorThrew;
        }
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
    std::array<void*, kx::bridge::kCachedEntryPoints> entry_points_{};
    // Which of main_, pkt_ and tl_ the last Open chose; none before.
    const GeneratorLibrary* selected_library_ = nullptr;
};

#endif  // KX_BRIDGE_CODE_GENERATOR_W_HPP
