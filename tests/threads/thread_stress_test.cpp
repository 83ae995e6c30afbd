// The plug-in used from many threads at once, as a host with several
// controllers open may use it: eight threads, each with CPU objects of its
// own, convert a corpus over and over and must get what one thread got
// alone, while other threads make and delete objects (each loads and unloads
// the code generator libraries), load and free the plug-in again, and switch
// the registry to the same file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "support/cpu_types.hpp"
#include "support/host_conversion.hpp"
#include "support/host_cpu.hpp"
#include "support/host_text.hpp"

namespace {

using kx::test::CpuPtr;

constexpr int kWorkers = 8;
// Workers go on past this number for as long as another thread is busy.
constexpr int kMinimumRounds = 20;
constexpr int kChurners = 2;
constexpr int kObjectsPerChurner = 30;
constexpr int kPluginReloads = 20;
constexpr int kRegistrySwitches = 30;

// The first text has a part of its own: the test asserts that it converts, and the churners
// convert only that one. Keep a convertible text there.
constexpr std::u16string_view kCorpus[] = {
    u"D100",     u"M0",      u"X1F",        u"U3E0\\G10", u"J1\\W10", u"ER2\\R5",  u"3\tD100",
    u"ZR123456", u"#D100",   u"D12A",       u"ER2\\D0",   u"SD5.3",   u"D100Z2",   u"K100",
    u"H1F",      u"",        u"B1FF.3",     u"BL2\\S7",   u"12\tW10", u"D99999999", u"LZ1",
};

constexpr std::uint32_t kCpuTypes[] = {kx::test::kMainCpuType, kx::test::kPktCpuType, kx::test::kTlCpuType};

// Adds a space and the word in hexadecimal, so 31 becomes " 1f". The buffer has room for the
// space, 16 digits and the NUL.
void append_word(std::string& out, std::uint64_t word) {
    char text[24];
    std::snprintf(text, sizeof text, " %llx", static_cast<unsigned long long>(word));
    out += text;
}

void append_bytes(std::string& out, const void* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) append_word(out, static_cast<const std::uint8_t*>(bytes)[i]);
}

// Every answer the conversions give for one text on one object, as text.
std::string answers_for(void* cpu, std::u16string_view designation) {
    std::string out;
    const kx::WString text = kx::WString::from_utf16(designation);
    const kx_wstr text_word = text.get();
    for (const bool ex : {false, true}) {
        // Three kinds, each with ex off and on, make six conversions per text.
        for (const std::uint32_t kind : {KXCPU_KIND_CONVERT, KXCPU_KIND_DETAIL, KXCPU_KIND_NO_RANGE_CHECK}) {
            kx::test::HostConversion conversion(text.get(), 100);
            append_word(out, conversion.run(cpu, kind, ex));
            append_bytes(out, conversion.record_bytes().data(), conversion.record_bytes().size());
            append_word(out, static_cast<std::uint32_t>(conversion.points()));
            append_word(out, conversion.access_size());
            append_word(out, conversion.address_word());
            const EDevCode record = conversion.record();

            // Converts the record just obtained back to text, so both directions go into the
            // answer. back starts null, so it holds a defined value even if the call does not
            // write it.
            kx_wstr back = nullptr;
            std::uintptr_t text_words[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<std::uintptr_t>(&back),
                                                               reinterpret_cast<std::uintptr_t>(&record)};
            DeviceConvertRequest text_request{KXCPU_KIND_TEXT, text_words};
            append_word(out, DeviceConvert(cpu, &text_request));
            // Takes over the string the call stored, so that it is released in each pass; without
            // this the repeated rounds would pile up strings.
            const kx::WString owned = kx::WString::adopt(back);
            for (const char16_t unit : owned.view()) append_word(out, unit);
        }
    }
    for (const auto check : {DeviceCheckConvert, DeviceCheckConvertEX, DeviceCheckConvertNoRangeCheck,
                             DeviceCheckConvertNoRangeCheckEX}) {
        DeviceCheckConvertRequest request{text.get(), 10, 1, nullptr, 0, 0, 0};
        append_word(out, check(cpu, &request));
        const kx::WString result_text = kx::WString::adopt(request.ResultText);
        for (const char16_t unit : result_text.view()) append_word(out, unit);
        append_word(out, request.PointCount);
        append_word(out, request.AddressWord);
        append_word(out, request.AccessSize);
        append_word(out, request.Radix);
    }
    // Starts zeroed, as number below does, so that whatever the call leaves unwritten compares
    // equal from run to run.
    DevCode record{};
    append_word(out, DeviceSizeCheckConvert(cpu, &text_word, &record));
    append_bytes(out, &record, sizeof record);
    std::int32_t number = 0;
    // The call is handed the result of kx_wstr_copy and not text's own string, which text still
    // releases when the function ends.
    append_word(out, RadixConvert(cpu, kx_wstr_copy(text.get()), 16, &number));
    append_word(out, static_cast<std::uint32_t>(number));
    return out;
}

// Answers an empty pointer when the factory gives no object; the threads test for that and count a
// failure.
CpuPtr opened_cpu(std::uint32_t cpu_type) {
    CpuPtr cpu(CommunicationCPUVA());
    if (cpu) DeviceCheckTableMake2(cpu.get(), nullptr, cpu_type);
    return cpu;
}

// What one thread alone gets, for each CPU type and text.
using Expected = std::vector<std::vector<std::string>>;
// The outer index follows kCpuTypes and the inner one kCorpus; the threads look up
// expected[type][t] by the same indexes. It must finish before other threads start, as it is the
// yardstick for them.
Expected single_threaded_answers() {
    Expected expected;
    for (const std::uint32_t cpu_type : kCpuTypes) {
        const CpuPtr cpu = opened_cpu(cpu_type);
        std::vector<std::string>& answers = expected.emplace_back();
        for (const std::u16string_view text : kCorpus) answers.push_back(answers_for(cpu.get(), text));
    }
    return expected;
}

// Widens each char to one UTF-16 unit, which suits ASCII paths.
std::u16string utf16_path(std::string_view path) { return {path.begin(), path.end()}; }

TEST(ThreadStress, ObjectsOnManyThreadsAnswerAsOnOne) {
    const Expected expected = single_threaded_answers();
    // An answer starts with the result word of the first conversion, here 0. Without this check, a
    // setup in which every conversion fails alike would still match itself and pass. It stands
    // before the threads start, since a failed ASSERT returns at once and a thread not joined
    // would end the program.
    ASSERT_TRUE(expected[0][0].starts_with(" 0 ")) << "D100 converts: the generator is found";
    const std::string registry = kx_registry_source();  // the file the objects read

    std::atomic<int> mismatches{0};
    std::atomic<int> failures{0};  // objects not made, loads that failed
    // Starts at 4: two churners, the reloader and the registry switcher. Each takes one off when
    // its loop is done; if one did not, the workers would never stop.
    std::atomic<int> busy{kChurners + 2};  // the threads besides the workers still at work
    // Holds everyone until all 12 threads have arrived, so that the work overlaps. The count must
    // match the threads started below, or they wait forever.
    std::latch start(kWorkers + kChurners + 2);
    std::vector<std::thread> threads;

    for (int w = 0; w < kWorkers; ++w) {
        // w is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, w] {
            // Spreads eight workers over three CPU types: 3, 3 and 2.
            const std::size_t type = static_cast<std::size_t>(w) % std::size(kCpuTypes);
            const CpuPtr cpu = opened_cpu(kCpuTypes[type]);
            // A worker without an object must still arrive at the latch, so it does not return
            // here; the loop condition then skips its rounds.
            if (!cpu) ++failures;
            start.arrive_and_wait();
            // Runs at least 20 rounds, and more while other threads are busy, so that conversions
            // are under way during all of the loading and unloading.
            for (int round = 0; cpu && (round < kMinimumRounds || busy.load() > 0); ++round) {
                for (std::size_t t = 0; t < std::size(kCorpus); ++t) {
                    if (answers_for(cpu.get(), kCorpus[t]) != expected[type][t]) ++mismatches;
                }
            }
        });
    }
    for (int c = 0; c < kChurners; ++c) {
        threads.emplace_back([&, c] {
            start.arrive_and_wait();
            for (int i = 0; i < kObjectsPerChurner; ++i) {
                // Adding c makes the churners start on different types: one goes 0, 1, 2 and the
                // other 1, 2, 0.
                const std::size_t type = static_cast<std::size_t>(c + i) % std::size(kCpuTypes);
                // Lives for one pass only, so the object is deleted before the next one is made.
                const CpuPtr cpu = opened_cpu(kCpuTypes[type]);
                if (!cpu) {
                    ++failures;
                    continue;
                }
                if (answers_for(cpu.get(), kCorpus[0]) != expected[type][0]) ++mismatches;
            }
            --busy;
        });
    }
    threads.emplace_back([&] {
        const std::u16string plugin = utf16_path(KX_STRESS_PLUGIN);
        start.arrive_and_wait();
        for (int i = 0; i < kPluginReloads; ++i) {
            // Declared inside the loop so that each pass loads and frees the module. The two
            // function pointers below are good only while it lives.
            const kx::Module module(kx_module_load(plugin.c_str()));
            const auto factory = reinterpret_cast<void* (*)()>(kx_module_symbol(module.get(), "CommunicationCPUVA"));
            const auto destroy = reinterpret_cast<void (*)(void*)>(kx_module_symbol(module.get(), "DeleteCPU"));
            if (factory == nullptr || destroy == nullptr) {
                ++failures;
                continue;
            }
            // The object is made and deleted by functions of the same module, before that module
            // is freed.
            destroy(factory());
        }
        --busy;
    });
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kRegistrySwitches; ++i) {
            // Names the file already in use, so the expected answers still hold while objects are
            // being opened.
            if (kx_registry_use_file(registry.c_str()) != 0) ++failures;
            std::this_thread::yield();
        }
        --busy;
    });
    // Joining comes before the counts are read and before the locals the threads refer to go away.
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
