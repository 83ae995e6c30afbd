// The model classes: one class per factory with the model's limits, the same
// behaviour as the series object wherever the limits agree, and the series
// destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fake_generator.hpp"
#include "kxcpu_plc_va.h"
#include "series/communication_cpu_va.hpp"
#include "support/host_cpu.hpp"
#include "support/host_text.hpp"
#include "text_cases.hpp"

namespace kx::series::test {
namespace {

using kx::test::Factory;
using kx::test::host_string;
using kx::test::HostCpu;

// Runs the model factories through one set of probes and compares the outcomes with those of the
// series object, so a class that departs from it is reported by name. The factory table feeds the
// tests, a HostCpu holds one created object, and a fake generator library records what reached it.
// A probe is a closure that turns results, outputs and generator calls into one string, so two
// objects agree when their lists of strings do. The fake is shared state: it must be reset before
// each object is observed, and the probes must run in the same order on each.
struct SeriesFactory {
    const char* name;
    Factory factory;
    std::int32_t block_limit;
    std::int32_t point_limit;
};

// The expected limits are written out here instead of being read from an object, which gives the
// first test something independent to check the constructed fields against. The series factory is
// a row too, so the number of rows is also the number of distinct classes expected.
constexpr SeriesFactory kSeriesFactories[] = {
    {"CommunicationCPUVA", CommunicationCPUVA, 65535, 0x7FFFFFFF},
    {"CommunicationCPUVA10", CommunicationCPUVA10, 65535, 0x7FFFFFFF},
    {"CommunicationCPUVA20", CommunicationCPUVA20, 65535, 0x7FFFFFFF},
    {"CommunicationCPUVA30", CommunicationCPUVA30, 65535, 0x7FFFFFFF},
    {"CommunicationCPUVA40", CommunicationCPUVA40, 65535, 0x7FFFFFFF},
    {"CommunicationCPUVA50", CommunicationCPUVA50, 65535, 0x7FFFFFFF},
    {"CommunicationCPUVK60", CommunicationCPUVK60, 65535, 0x7FFFFFFF},
    {"CommunicationCPUVN70", CommunicationCPUVN70, 0, 0},
    {"CommunicationCPUVP81", CommunicationCPUVP81, 65535, 0x7FFFFFFF},
    {"CommunicationCPUVP82", CommunicationCPUVP82, 65535, 0x7FFFFFFF},
};

// A row is recognised by its factory function, not by its limits, so editing the limits in the
// table does not change which row the tests treat as the exception.
bool is_vn70(const SeriesFactory& f) { return f.factory == CommunicationCPUVN70; }

// The factories hand out an untyped pointer, so this cast holds only for an object that starts
// with the KXCommunicationCPUVA layout.
const KXCommunicationCPUVA& fields(const HostCpu& cpu) {
    return *static_cast<const KXCommunicationCPUVA*>(cpu.get());
}

class Models : public ::testing::Test {
protected:
    // The fake's state belongs to the process, not to the fixture, so the reset has to come before
    // anything the test body scripts or counts.
    Models() {
        fakegen::reset();
        fakegen::use_registry();
    }
    fakegen::Fake gen = fakegen::fake(fakegen::Library::Main);
};

TEST_F(Models, EveryFactoryGivesItsOwnClassWithItsLimits) {
    const HostCpu series(CommunicationCPUVA);
    // Two classes sharing an operation table or a destructor would fall together into one set
    // entry, and the size checks after the loop would then come out below the number of rows.
    std::set<const void*> tables;
    std::set<decltype(KXCpuOperations::Destroy)> destructors;
    for (const SeriesFactory& f : kSeriesFactories) {
        SCOPED_TRACE(f.name);
        const HostCpu cpu(f.factory);
        ASSERT_NE(cpu.get(), nullptr);
        tables.insert(&cpu.ops());
        destructors.insert(cpu.ops().Base.Destroy);
        // Compares the tables as raw bytes, from the slot behind Destroy to the end. This relies
        // on Destroy being the first member with DeviceConvert directly after it: the length is
        // the whole table less that one pointer, so another member order would make the range
        // start or end in the wrong place.
        EXPECT_EQ(std::memcmp(&cpu.ops().Base.DeviceConvert, &series.ops().Base.DeviceConvert,
                              sizeof(KXSeriesOperations) - sizeof cpu.ops().Base.Destroy),
                  0)
            << "every operation but the destructor is the series object's";
        EXPECT_EQ(fields(cpu).ExtFileRegisterBlockLimit, f.block_limit);
        EXPECT_EQ(fields(cpu).FileRegisterPointLimit, f.point_limit);
    }
    EXPECT_EQ(tables.size(), std::size(kSeriesFactories));
    EXPECT_EQ(destructors.size(), std::size(kSeriesFactories));
}

TEST_F(Models, OnlyVN70RejectsBlockZero) {
    for (const SeriesFactory& f : kSeriesFactories) {
        SCOPED_TRACE(f.name);
        const HostCpu cpu(f.factory);
        cpu.open();
        // This is the lowest address there is. With the series limits it becomes 0 * 32768 + 0,
        // that is ZR0; with a block limit of 0, block 0 already lies at the limit and is refused.
        const WString text = host_string(u"ER0\\R0");
        // The operation may replace the string behind word, so it gets a copy, and text stays as
        // written for the second call below.
        kx_wstr word = kx_wstr_copy(text.get());
        std::int32_t count = -1;
        const std::uint32_t expected = is_vn70(f) ? KXCPU_BAD_BLOCK : KXCPU_OK;
        EXPECT_EQ(cpu.ops().ExtendedFileRegisterConvert(cpu.get(), &word, &count), expected);
        EXPECT_EQ(WString::adopt(word).view(), is_vn70(f) ? u"ER0\\R0" : u"ZR0");

        // Without this the count below could include calls logged before this point.
        fakegen::clear_log();
        const kx_wstr host = text.get();
        EXPECT_EQ(DeviceSizeCheckConvert(cpu.get(), &host, nullptr), expected);
        // The block is checked before the generator is asked, so a refused text leaves no call in
        // the log.
        EXPECT_EQ(gen.count("ChangeTextToDevcode"), is_vn70(f) ? 0u : 1u);
    }
}

// ---- Same result for every operation ---------------------------------------------

// One input to one operation, and what a host can observe of it (results,
// outputs, what reached the code generator library) as text. Each probe
// scripts the fake generator itself, so that it runs alike on every object.
struct Probe {
    std::string name;
    // Must own its inputs, because it runs long after the loop that built it has ended, and once
    // per object observed.
    std::function<std::string(const HostCpu&)> run;
};

// The longest result is 0x, sixteen digits and the NUL, 19 characters, so the buffer cannot cut it
// short.
std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string utf8(std::u16string_view text) { return printable(text); }

std::string record_text(const DevCode& r) {
    return hex(r.DeviceCode) + "," + hex(r.ExtDeviceCode) + "," + hex(r.DeviceNumber) + "," + hex(r.ExtNumber);
}

void add_split_probes(std::vector<Probe>& probes) {
    for (const SplitCase& c : kSplitCases) {
        // The captured copy is an owned string because the operation reads up to a NUL, which a
        // string view does not promise.
        probes.push_back({"PointCountSplit " + utf8(c.text), [text = std::u16string(c.text)](const HostCpu& cpu) {
                              std::int32_t prefix = 0;
                              kx_wstr rest = nullptr;
                              const std::uint32_t r = cpu.ops().PointCountSplit(cpu.get(), text.c_str(), &prefix, &rest);
                              // The adopted string is a temporary that lives to the end of this
                              // statement, long enough for utf8 to read the view and then be
                              // freed.
                              return hex(r) + " " + std::to_string(prefix) + " " + utf8(WString::adopt(rest).view());
                          }});
    }
}

// Takes just the text and count of each row. The expected results are ignored here, since an
// object is measured against the series object, so rows written for other limits serve as inputs
// as well.
void add_rewrite_probes(std::vector<Probe>& probes) {
    for (const RewriteTable& table : kRewriteTables) {
        for (const RewriteCase& c : table.cases) {
            probes.push_back({"ExtendedFileRegisterConvert " + utf8(c.text) + " " + std::to_string(c.count),
                              [text = std::u16string(c.text), count = c.count](const HostCpu& cpu) {
                                  // Made anew on each run: the operation can replace the string,
                                  // and a shared one would reach the next object already
                                  // rewritten.
                                  kx_wstr word = host_string(text).release();
                                  std::int32_t n = count;
                                  const std::uint32_t r = cpu.ops().ExtendedFileRegisterConvert(cpu.get(), &word, &n);
                                  return hex(r) + " " + utf8(WString::adopt(word).view()) + " " + std::to_string(n);
                              }});
        }
    }
}

// Ten texts with three generated records give 30 probes. The strings of 99 and 100 units lie on
// either side of the longest text the operation accepts.
void add_size_check_probes(std::vector<Probe>& probes) {
    const std::u16string texts[] = {
        u"D100", u"U3E0\\G10000", u"ER2\\R5", u"ER65534\\R32767", u"ER65535\\R0", u"ER2\\D0",
        u"ER0\\R40000", u"5\tD100", std::u16string(99, u'D'), std::u16string(100, u'D'),
    };
    const DevCode records[] = {{0x23, 0xD0, 10000, 0x3E0}, {0x20, 0x20, 100, 7}, {0x28, 0, 65541, 0}};
    for (const std::u16string& text : texts) {
        for (const DevCode& generated : records) {
            probes.push_back({"DeviceSizeCheckConvert " + utf8(text) + " " + record_text(generated),
                              [text, generated](const HostCpu& cpu) {
                                  const fakegen::Fake gen = fakegen::fake(fakegen::Library::Main);
                                  fakegen::clear_log();
                                  // Scripted again in each probe, because the answer set by the
                                  // previous probe would otherwise still be in force.
                                  gen.on("ChangeTextToDevcode").dev(generated);
                                  const WString host = host_string(text);
                                  const kx_wstr word = host.get();
                                  DevCode record{};
                                  const std::uint32_t r = DeviceSizeCheckConvert(cpu.get(), &word, &record);
                                  // The dash means the generator was not called, which keeps that
                                  // outcome apart from a call with an empty text.
                                  std::string seen = "-";
                                  if (gen.count("ChangeTextToDevcode") != 0) seen = utf8(gen.last("ChangeTextToDevcode").text);
                                  return hex(r) + " " + record_text(record) + " " + seen;
                              }});
        }
    }
}

void add_base_probes(std::vector<Probe>& probes) {
    for (const char16_t* text : {u"12A", u"A12", u"", u"99999999999"}) {
        for (const std::int32_t radix : {10, 16, 8, 0}) {
            probes.push_back({"RadixConvert " + utf8(text) + " " + std::to_string(radix),
                              [text = std::u16string(text), radix](const HostCpu& cpu) {
                                  // A start value that shows in the outcome as -7 when the call
                                  // leaves the number alone.
                                  std::int32_t number = -7;
                                  const std::uint32_t r = RadixConvert(cpu.get(), host_string(text).release(), radix, &number);
                                  return hex(r) + " " + std::to_string(number);
                              }});
        }
    }
    for (const std::uint32_t key : {KXCPU_HANDSHAKE_KEY_IDENTIFY, KXCPU_HANDSHAKE_KEY_INTERFACE,
                                    KXCPU_HANDSHAKE_KEY_RECORDS, 0u}) {
        probes.push_back({"SetCpuData " + hex(key), [key](const HostCpu& cpu) {
                              std::uint8_t record[KXCPU_HANDSHAKE_RECORD_BYTES];
                              // Bytes the call does not write stay 0xEE and appear so in the
                              // outcome, so the extent of the write is compared along with its
                              // content.
                              std::memset(record, 0xEE, sizeof record);
                              std::string out = hex(SetCpuData(cpu.get(), key, record));
                              for (std::uint8_t b : record) (out += ' ').append(hex(b));
                              return out;
                          }});
    }
}

// Every probe, in a fixed order; more operations add their own here.
std::vector<Probe> all_probes() {
    std::vector<Probe> probes;
    add_base_probes(probes);
    add_split_probes(probes);
    add_rewrite_probes(probes);
    add_size_check_probes(probes);
    return probes;
}

// The probes run on one object that is opened once, so state left by one probe is seen by the
// next; outcomes are comparable only between runs over the same list.
std::vector<std::string> observe(Factory factory, const std::vector<Probe>& probes) {
    fakegen::reset();
    const HostCpu cpu(factory);
    cpu.open();
    std::vector<std::string> outcomes;
    for (const Probe& probe : probes) outcomes.push_back(probe.run(cpu));
    return outcomes;
}

TEST_F(Models, SameResultsAsTheSeriesObject) {
    const std::vector<Probe> probes = all_probes();
    const std::vector<std::string> series = observe(CommunicationCPUVA, probes);
    for (const SeriesFactory& f : kSeriesFactories) {
        // Comparing the series object with itself would prove nothing, and VN70 is expected to
        // differ.
        if (f.factory == CommunicationCPUVA || is_vn70(f)) continue;
        SCOPED_TRACE(f.name);
        const std::vector<std::string> model = observe(f.factory, probes);
        // Fatal on a mismatch, because the loop below indexes both lists with one counter.
        ASSERT_EQ(model.size(), series.size());
        for (std::size_t i = 0; i < probes.size(); ++i) {
            EXPECT_EQ(model[i], series[i]) << probes[i].name;
        }
    }
}

// The probes reach the limits: VN70, whose limits differ, is told apart.
TEST_F(Models, TheProbesTellVN70Apart) {
    const std::vector<Probe> probes = all_probes();
    // One differing outcome is enough. ER0\R0, for example, gives KXCPU_BAD_BLOCK on VN70 and
    // KXCPU_OK on the series object.
    EXPECT_NE(observe(CommunicationCPUVN70, probes), observe(CommunicationCPUVA, probes));
}

// ---- Destruction ----------------------------------------------------------------

// What the generator libraries see when DeleteCPU destroys an object whose
// generator is open and whose device check table is built.
std::vector<std::string> deletion_trace(Factory factory) {
    fakegen::reset();
    void* cpu = factory();
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_NE(cpu, nullptr);
    DeviceCheckTableMake2(cpu, nullptr, kx::test::kMainCpuType);
    EXPECT_EQ(fakegen::live_objects(), 3u) << "main, PKT and TL";
    // Drops what creation and table building logged, so the returned trace holds the destruction
    // alone.
    fakegen::clear_log();
    DeleteCPU(cpu);
    EXPECT_EQ(fakegen::live_objects(), 0u);
    return fakegen::trace();
}

TEST_F(Models, DeleteCPUReleasesTheBridgeLikeTheSeriesObject) {
    const std::vector<std::string> series = deletion_trace(CommunicationCPUVA);
    // Guards the comparison below: two empty traces would be equal too, so the series trace must
    // first contain these calls. Their order is left to the comparison of whole traces.
    for (const char* expected : {"main.Close", "main.ObjectDelete", "pkt.ObjectDelete", "tl.ObjectDelete"}) {
        EXPECT_NE(std::find(series.begin(), series.end(), expected), series.end()) << expected;
    }
    for (const SeriesFactory& f : kSeriesFactories) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(deletion_trace(f.factory), series);
    }
}

}  // namespace
}  // namespace kx::series::test
