// A code generator library loaded by path, its fifteen entry points bound by
// name (each may be missing), and generator objects made and ended in the
// order the plug-in uses.
#ifndef KXCPU_CONFORM_GENERATOR_API_HPP
#define KXCPU_CONFORM_GENERATOR_API_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/entry_points.hpp"
#include "kxcodegen.h"
#include "kxplatform.hpp"

namespace kxcli::conform {

// The contract's functions as the plug-in's bridge lists them.
using Entry = kx::bridge::EntryPoint;
using kx::bridge::kEntryPointNames;
inline constexpr std::size_t kEntryCount = kx::bridge::kEntryPointCount;
constexpr const char* entry_name(Entry entry) { return kx::bridge::name_of(entry); }

// Told of each call into the library just before it is made: a probe
// announces the call to kxcpu conform, so that a crash names it. Null: no
// one is told. One per process (a probe calls from one thread).
using CallAnnouncer = void (*)(Entry entry, void* context);
void announce_calls(CallAnnouncer announcer, void* context) noexcept;
void announce(Entry entry) noexcept;

struct GeneratorApi {
#define KXCONFORM_ENTRY_MEMBER_(name) kx_gen_##name##_fn name = nullptr;
    KX_GEN_EXPORTS(KXCONFORM_ENTRY_MEMBER_)
#undef KXCONFORM_ENTRY_MEMBER_

    bool has(Entry entry) const noexcept;
};

class LoadedLibrary {
public:
    // Null, with why, when the loader cannot load it.
    static std::unique_ptr<LoadedLibrary> load(const std::string& path, std::string& why);

    const GeneratorApi& api() const noexcept { return api_; }

private:
    LoadedLibrary() = default;
    kx::Module module_;
    GeneratorApi api_;
};

// The device items the plug-in hands to Open: pointers into a block that
// outlives the object.
struct OpenItems {
    std::uint32_t cpu_type = 0;
    std::vector<const void*> items;
};

// One generator object. Made with ObjectNew; end() calls Close, Close and
// ObjectDelete as a CPU object's deletion does (the object's Close, then the
// bridge's); the destructor ends an object that was not ended.
class GeneratorObject {
public:
    explicit GeneratorObject(const GeneratorApi& api);
    ~GeneratorObject() { end(); }
    GeneratorObject(const GeneratorObject&) = delete;
    GeneratorObject& operator=(const GeneratorObject&) = delete;

    kx_gen handle() const noexcept { return handle_; }
    // Open's answer; a missing Open is not called (KXCPU_NO_ENTRY_POINT).
    std::uint32_t open(const OpenItems& items);
    void end();
    // For a caller that ends the object itself, call by call.
    kx_gen release() noexcept {
        ended_ = true;
        return handle_;
    }

private:
    const GeneratorApi* api_;
    kx_gen handle_ = 0;
    bool ended_ = false;
};

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_GENERATOR_API_HPP
