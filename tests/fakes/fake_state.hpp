// The scripts, the log and the live generator objects shared by the fake
// libraries and the tests (inside libfakegen_control.so).
#ifndef KX_TESTS_FAKES_FAKE_STATE_HPP
#define KX_TESTS_FAKES_FAKE_STATE_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/entry_points.hpp"
#include "fake_generator.hpp"

namespace fakegen::detail {

// The contract's functions as the bridge lists them.
using Entry = kx::bridge::EntryPoint;
using kx::bridge::kEntryPointNames;
inline constexpr std::size_t kEntryCount = kx::bridge::kEntryPointCount;
constexpr const char* entry_name(Entry entry) { return kx::bridge::name_of(entry); }
// Throws std::invalid_argument for a name that is no entry point.
Entry parse_entry(std::string_view name);

// Everything a script can set; each entry point uses its own part.
struct Answer {
    std::uint32_t result = 0;
    std::optional<kx_gen> handle;
    DevCode dev{};
    EDevCode edev{};
    std::uint32_t flag = 0;
    std::int16_t kind = 2;
    std::int16_t detail = 2;
    std::int64_t bound = 0;
    std::int64_t extension = 0;
    std::u16string text;
    std::vector<EDevCode> rewrite;
    std::optional<std::uint32_t> code;
    std::optional<std::uint32_t> size;  // ChangePToMcode: written to *value
    bool crash = false;                 // the call ends the process with SIGSEGV
    bool hang = false;                  // the call never returns
    bool throws = false;                // the call throws std::runtime_error
    std::size_t spill = 0;              // bytes written past the end of each output
};

// The answer an entry point gives without a script.
Answer default_answer(Entry entry);

struct EntryScript {
    Answer any;
    std::map<std::u16string, Answer, std::less<>> by_text;
    std::map<std::uint8_t, Answer> by_device;
};

struct LibraryState {
    std::array<EntryScript, kEntryCount> scripts;
    std::multiset<kx_gen> live;
    std::uintptr_t handles_made = 0;
};

struct State {
    std::mutex mutex;
    std::array<LibraryState, kLibraryCount> libraries;
    std::vector<Call> log;
    std::size_t lost = 0;

    LibraryState& of(Library library) { return libraries[static_cast<std::size_t>(library)]; }
    // Scripts back to the defaults, handle numbering from the start, log empty.
    void reset();
};

// Locked by the caller through state().mutex. Never destroyed, so that
// libraries unloaded at process exit still find it.
State& state();

}  // namespace fakegen::detail

#endif  // KX_TESTS_FAKES_FAKE_STATE_HPP
