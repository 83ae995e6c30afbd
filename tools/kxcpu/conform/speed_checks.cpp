// Time per call of each conversion entry point on the corpus: the median
// call as information, and a failure when it is slower than a host can
// bear. Texts are the whole corpus; records those of the texts the library
// accepts.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "conform/calls.hpp"
#include "conform/groups.hpp"
#include "kxplatform.h"

namespace kxcli::conform {
namespace {

using Clock = std::chrono::steady_clock;

// Enough rounds over the inputs for the clock to tell.
constexpr auto kMeasureAtLeast = std::chrono::milliseconds(20);
constexpr std::size_t kMaxRounds = 1000;
constexpr std::size_t kCallsPerReading = 16;
// The plug-in makes a few generator calls per designation: at this speed a
// host converting a list of 1,000 designations waits some seconds.
constexpr auto kSlowestCall = std::chrono::milliseconds(1);

// The position in this list is the case index, and checks and case_count follow from it. A new
// entry also needs its own case in call_of, or it would be timed with the ChangePToMcode request.
constexpr Entry kMeasured[] = {
    Entry::ChangeTextToEdevcode, Entry::ChangeTextToDevcode,    Entry::ChangeEdevToTextcode,
    Entry::ChangeEDevListToMonitorSequence, Entry::CheckDeviceKind, Entry::CheckEDeviceKind,
    Entry::CheckEDeviceKindDetail, Entry::CheckEDeviceRange, Entry::ReadEDeviceRange, Entry::ChangePToMcode};

std::string check_of(Entry entry) { return std::string("speed.") + entry_name(entry); }

bool takes_text(Entry entry) { return entry == Entry::ChangeTextToEdevcode || entry == Entry::ChangeTextToDevcode; }

using TextBuffer = std::array<char16_t, KX_GEN_TEXT_UNITS>;

// One call of the entry point on input i, made as the plug-in makes it, the
// answer thrown away.
std::function<void(std::size_t)> call_of(Entry entry, const GeneratorApi& api, kx_gen g,
                                         const std::vector<TextBuffer>& texts, const std::vector<EDevCode>& records) {
    // The closures hold the function table, the texts and the records by reference, so all of them
    // must outlive the returned function and stay unchanged while it runs. The switch is done
    // once, ahead of the timing, and is not part of the figure.
    switch (entry) {
    case Entry::ChangeTextToEdevcode:
        return [&api, g, &texts](std::size_t i) {
            EDevCode record;
            api.ChangeTextToEdevcode(g, texts[i].data(), KX_GEN_OPTION_EDEVCODE, &record);
        };
    case Entry::ChangeTextToDevcode:
        return [&api, g, &texts](std::size_t i) {
            DevCode record;
            api.ChangeTextToDevcode(g, texts[i].data(), KX_GEN_OPTION_DEVCODE, &record);
        };
    case Entry::ChangeEdevToTextcode:
        return [&api, g, &records](std::size_t i) {
            // The buffer is cleared for every call, so the figure includes that small cost along
            // with the conversion.
            char16_t text[KX_GEN_REVERSE_TEXT_UNITS] = {};
            api.ChangeEdevToTextcode(g, &records[i], KX_GEN_OPTION_DEVCODE, text);
        };
    case Entry::ChangeEDevListToMonitorSequence:
        return [&api, g, &records](std::size_t i) {
            // Copied afresh for each call, so that whatever the library does to the list, the next
            // round starts from the same record.
            EDevCode list[1] = {records[i]};
            api.ChangeEDevListToMonitorSequence(g, 0, list, 1, 0, 0);
        };
    case Entry::CheckDeviceKind:
        return [&api, g, &records](std::size_t i) {
            DevCode dev;
            std::memcpy(&dev, &records[i], sizeof dev);
            std::uint32_t flag = 0;
            api.CheckDeviceKind(g, &dev, &flag);
        };
    case Entry::CheckEDeviceKind:
        return [&api, g, &records](std::size_t i) {
            std::int16_t kind = 0;
            api.CheckEDeviceKind(g, &records[i], &kind);
        };
    case Entry::CheckEDeviceKindDetail:
        return [&api, g, &records](std::size_t i) {
            std::int16_t kind = 0, detail = 0;
            api.CheckEDeviceKindDetail(g, &records[i], &kind, &detail);
        };
    case Entry::CheckEDeviceRange:
        return [&api, g, &records](std::size_t i) {
            std::uint16_t flag = 0;
            api.CheckEDeviceRange(g, &records[i], &flag);
        };
    case Entry::ReadEDeviceRange:
        return [&api, g, &records](std::size_t i) {
            std::int64_t bound = 0, extension = 0;
            api.ReadEDeviceRange(g, &records[i], &bound, &extension);
        };
    default:
        return [&api, g](std::size_t) {
            // The request holds the address of this local array as an integer, so the array has to
            // stay in scope until the call has returned.
            unsigned char input[2] = {0x02, 0x02};
            KXProgramRequest request{};
            request.InputLength = sizeof input;
            request.Input = reinterpret_cast<std::uintptr_t>(input);
            std::uint32_t value = 0;
            api.ChangePToMcode(g, reinterpret_cast<std::uintptr_t*>(&request), &value);
            // The code a call leaves in the request is released at once. Otherwise the repeated
            // calls would pile up memory for as long as the measurement runs.
            kx_task_free(reinterpret_cast<void*>(request.Code));
        };
    }
}

void measure(Probe& probe, std::size_t case_index) {
    const Entry entry = kMeasured[case_index];
    const std::string check = check_of(entry);
    const bool needs_records = !takes_text(entry) && entry != Entry::ChangePToMcode;
    if (!probe.has(check, {entry}) || (needs_records && !probe.has(check, {Entry::ChangeTextToEdevcode}))) return;
    const GeneratorApi& api = probe.api();
    const kx_gen g = probe.object();
    probe.begin(case_index, check, "the corpus");
    std::vector<TextBuffer> texts;
    std::vector<EDevCode> records;
    for (const CorpusEntry& corpus_entry : probe.settings().corpus().entries) {
        TextBuffer& buffer = texts.emplace_back();
        buffer.fill(u'\0');
        std::copy_n(corpus_entry.text.begin(), std::min<std::size_t>(corpus_entry.text.size(), buffer.size() - 1),
                    buffer.begin());
        if (!needs_records) continue;
        const EDevAnswer edev = text_to_edevcode(api, g, corpus_entry.text);
        if (edev.result == 0) records.push_back(edev.record);
    }
    const std::size_t inputs = takes_text(entry) ? texts.size() : needs_records ? records.size() : 1;
    if (inputs == 0) {
        probe.observe(Verdict::Skipped, check, noted("not measured: the library accepts no corpus text"));
        return;
    }
    const auto call = call_of(entry, api, g, texts, records);
    announce(entry);
    // The clock is read every few calls, so that reading it costs little and
    // a slow library still stops soon after the time is up.
    std::size_t calls = 0;
    std::vector<Clock::duration> readings;
    const Clock::time_point start = Clock::now();
    for (Clock::time_point now = start; now - start < kMeasureAtLeast && calls < kMaxRounds * inputs;) {
        for (std::size_t i = 0; i < kCallsPerReading; ++i) call(calls++ % inputs);
        const Clock::time_point then = std::exchange(now, Clock::now());
        readings.push_back(now - then);
    }
    std::nth_element(readings.begin(), readings.begin() + static_cast<std::ptrdiff_t>(readings.size() / 2),
                     readings.end());
    const auto median = readings[readings.size() / 2] / kCallsPerReading;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(median).count();
    const std::string input = std::to_string(calls) + " calls on " + std::to_string(inputs) +
                              (takes_text(entry) ? " texts" : needs_records ? " records" : " request");
    const std::string answer = std::to_string(nanoseconds) + " ns per call (median)";
    if (median > kSlowestCall) {
        probe.fail(check, {input, answer, "at most 1 ms per call",
                           "the plug-in makes this call for every designation: a list of 1,000 takes over a second in it alone"});
        return;
    }
    probe.observe(Verdict::Info, check, {input, answer, "", "information only"});
}

std::vector<std::string> checks() {
    std::vector<std::string> names;
    for (const Entry entry : kMeasured) names.push_back(check_of(entry));
    return names;
}

std::size_t case_count(const ConformSettings&) { return std::size(kMeasured); }

}  // namespace

ProbeGroup speed_group() { return {"speed", checks, case_count, measure}; }

}  // namespace kxcli::conform
