// The NOP code as GetNopCodeData asks for it: ChangePToMcode with the two
// bytes 02 02 hands back task memory that kx_task_free releases, holding the
// code word in its first 4 of as many bytes as *value says.
#include <cstring>

#include "conform/evidence.hpp"
#include "conform/groups.hpp"
#include "kxplatform.h"

namespace kxcli::conform {
namespace {

// The messages and the progress lines share these constants, so a crash and an ordinary answer are
// reported under the same check and input.
constexpr std::string_view kTaskMemory = "nop.task_memory";
constexpr std::string_view kInput = "ChangePToMcode(02 02)";
// Only quoted as evidence: no test here compares the code word with this value.
constexpr std::string_view kDefaultTaken = "GetNopCodeData answers its default, 0x5D400000";

void task_memory(Probe& probe, std::size_t case_index) {
    if (!probe.has(kTaskMemory, {Entry::ChangePToMcode})) return;
    const kx_gen g = probe.object();
    unsigned char input[2] = {0x02, 0x02};
    KXProgramRequest request{};
    request.InputLength = sizeof input;
    request.Input = reinterpret_cast<std::uintptr_t>(input);
    std::uint32_t value = 0;
    probe.begin(case_index, kTaskMemory, std::string(kInput));
    announce(Entry::ChangePToMcode);
    const std::uint32_t result = probe.api().ChangePToMcode(g, reinterpret_cast<std::uintptr_t*>(&request), &value);
    auto* memory = reinterpret_cast<unsigned char*>(request.Code);
    if (result != 0) {
        kx_task_free(memory);  // as the plug-in does, whatever the answer
        probe.observe(Verdict::Warn, kTaskMemory, {std::string(kInput), "answered " + shown_code(result), "0",
                                                   std::string(kDefaultTaken)});
        return;
    }
    if (memory == nullptr) {
        probe.fail(kTaskMemory, {std::string(kInput), "0, but word 0 of the request is still 0",
                                 "task memory holding the code word in word 0", std::string(kDefaultTaken)});
        return;
    }
    const std::string says = std::to_string(value) + " bytes";
    if (value < 4) {
        kx_task_free(memory);
        probe.fail(kTaskMemory, {std::string(kInput), "*value says " + says, "at least the 4 bytes of the code word",
                                 "the plug-in reads 4 bytes of the memory"});
        return;
    }
    // Every byte it says it holds, read: a sanitizer sees memory that is
    // shorter than it says.
    probe.begin(case_index, kTaskMemory, "reading the " + says + " of the code memory");
    [[maybe_unused]] volatile unsigned char byte = 0;
    for (std::uint32_t i = 0; i < value; ++i) byte = memory[i];
    const std::uint32_t code = static_cast<std::uint32_t>(memory[0]) | static_cast<std::uint32_t>(memory[1]) << 8 |
                               static_cast<std::uint32_t>(memory[2]) << 16 |
                               static_cast<std::uint32_t>(memory[3]) << 24;
    probe.begin(case_index, kTaskMemory, "kx_task_free of the code memory");
    kx_task_free(memory);
    const std::string answer = "code word " + shown_code(code) + " in " + says;
    if (code == 0) {
        probe.observe(Verdict::Warn, kTaskMemory, {std::string(kInput), answer, "a code word other than 0",
                                                   "the plug-in does not keep 0 and asks again on every "
                                                   "GetNopCodeData"});
        return;
    }
    probe.observe(Verdict::Pass, kTaskMemory, {std::string(kInput), answer, "", ""});
}

// run_probe_group takes the front of this list for failures that belong to no case, so it must not
// be empty.
std::vector<std::string> checks() { return {std::string(kTaskMemory)}; }
std::size_t case_count(const ConformSettings&) { return 1; }

}  // namespace

ProbeGroup nop_group() { return {"nop", checks, case_count, task_memory}; }

}  // namespace kxcli::conform
