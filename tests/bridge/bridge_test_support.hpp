// Shared by the bridge tests: a fixture over the fakes and a table that calls
// each of the bridge's entry point calls with valid buffers.
#ifndef KX_TESTS_GENERATOR_BRIDGE_TEST_SUPPORT_HPP
#define KX_TESTS_GENERATOR_BRIDGE_TEST_SUPPORT_HPP

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "fake_generator.hpp"
#include "bridge/code_generator_w.hpp"
#include "kxcpu_plc_va.h"
#include "support/cpu_types.hpp"

namespace bridge_test {

using fakegen::Library;
using kx::test::kMainCpuType;
using kx::test::kPktCpuType;
using kx::test::kTlCpuType;

// Every test starts from clean scripts and the registry of all three fakes,
// and ends with every generator object deleted.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakegen::reset();
        fakegen::use_registry();
    }
    void TearDown() override { EXPECT_EQ(fakegen::live_objects(), 0u); }
};

// Room for every argument of every entry point.
struct Arguments {
    template <class T>
    using Output = KXCodeGeneratorW::Output<T>;

    char16_t text[KX_GEN_TEXT_UNITS] = u"D100";
    KXCodeGeneratorW::ReverseText reverse_text;
    Output<DevCode> dev;
    Output<EDevCode> edev{{0x20, 0, 100, 0, 0, 0, 0, 0}, {}};
    KXCodeGeneratorW::MonitorEntry list{{0x20, 0, 100, 0, 0, 0, 0, 0}, {}};
    Output<std::uint32_t> flag;
    Output<std::int16_t> kind;
    Output<std::int16_t> detail;
    Output<std::uint16_t> range_flag;
    Output<std::int64_t> bound;
    Output<std::int64_t> extension;
    Output<KXProgramRequest> request;
    Output<std::uint32_t> value;
};

// One call of the bridge other than Open.
struct Method {
    const char* entry;
    std::uint32_t (*call)(KXCodeGeneratorW& bridge, Arguments& a);
};

inline constexpr Method kMethods[] = {
    {"Close", [](KXCodeGeneratorW& b, Arguments&) { return b.Close(); }},
    {"SetParameterBlock",
     [](KXCodeGeneratorW& b, Arguments&) { return b.SetParameterBlock(nullptr, 0); }},
    {"ChangePToMcode",
     [](KXCodeGeneratorW& b, Arguments& a) { return b.ChangePToMcode(a.request, a.value); }},
    {"ChangeTextToDevcode",
     [](KXCodeGeneratorW& b, Arguments& a) { return b.ChangeTextToDevcode(a.text, 7, a.dev); }},
    {"ChangeTextToEdevcode",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.ChangeTextToEdevcode(a.text, 0x47, a.edev);
     }},
    {"ChangeEdevToTextcode",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.ChangeEdevToTextcode(a.edev.get(), 7, a.reverse_text);
     }},
    {"ChangeEDevListToMonitorSequence",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.ChangeEDevListToMonitorSequence(1, a.list, 2, 3);
     }},
    {"CheckDeviceKind",
     [](KXCodeGeneratorW& b, Arguments& a) { return b.CheckDeviceKind(a.dev.get(), a.flag); }},
    {"CheckEDeviceKind",
     [](KXCodeGeneratorW& b, Arguments& a) { return b.CheckEDeviceKind(a.edev.get(), a.kind); }},
    {"CheckEDeviceKindDetail",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.CheckEDeviceKindDetail(a.edev.get(), a.kind, a.detail);
     }},
    {"CheckEDeviceRange",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.CheckEDeviceRange(a.edev.get(), a.range_flag);
     }},
    {"ReadEDeviceRange",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.ReadEDeviceRange(a.edev.get(), a.bound, a.extension);
     }},
};

// Calls every method once and expects each to answer `expected`.
inline void expect_every_method_answers(KXCodeGeneratorW& bridge, std::uint32_t expected) {
    for (const Method& method : kMethods) {
        Arguments arguments;
        EXPECT_EQ(method.call(bridge, arguments), expected) << method.entry;
    }
}

// A test name from a case description: its letters and digits.
inline std::string test_name(const char* what) {
    std::string name;
    for (const char* c = what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name;
}

// The generator object the library's n-th ObjectNew (from 0) returned.
inline kx_gen generator_made(Library library, std::size_t n = 0) {
    std::size_t seen = 0;
    for (const fakegen::Call& call : fakegen::fake(library).calls()) {
        if (call.entry == "ObjectNew" && seen++ == n) return call.generator;
    }
    ADD_FAILURE() << "no ObjectNew #" << n << " in " << fakegen::name(library);
    return 0;
}

}  // namespace bridge_test

#endif  // KX_TESTS_GENERATOR_BRIDGE_TEST_SUPPORT_HPP
