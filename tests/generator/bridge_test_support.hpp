// Shared by the bridge tests: a fixture over the fakes and a table that calls
// each of the bridge's entry point calls with valid buffers.
#ifndef KX_TESTS_GENERATOR_BRIDGE_TEST_SUPPORT_HPP
#define KX_TESTS_GENERATOR_BRIDGE_TEST_SUPPORT_HPP

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "fake_generator.hpp"
#include "generator/code_generator_w.hpp"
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
    char16_t text[KX_GEN_TEXT_UNITS] = u"D100";
    char16_t reverse_text[KX_GEN_REVERSE_TEXT_UNITS] = {};
    DevCode dev{};
    EDevCode edev{0x20, 0, 100, 0, 0, 0, 0, 0};
    EDevCode list[1] = {{0x20, 0, 100, 0, 0, 0, 0, 0}};
    std::uint32_t flag = 0;
    std::int16_t kind = 0;
    std::int16_t detail = 0;
    std::uint16_t range_flag = 0;
    std::int64_t bound = 0;
    std::int64_t extension = 0;
    std::uintptr_t request[6] = {};
    std::uint32_t value = 0;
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
     [](KXCodeGeneratorW& b, Arguments& a) { return b.ChangePToMcode(a.request, &a.value); }},
    {"ChangeTextToDevcode",
     [](KXCodeGeneratorW& b, Arguments& a) { return b.ChangeTextToDevcode(a.text, 7, &a.dev); }},
    {"ChangeTextToEdevcode",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.ChangeTextToEdevcode(a.text, 0x47, &a.edev);
     }},
    {"ChangeEdevToTextcode",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.ChangeEdevToTextcode(&a.edev, 7, a.reverse_text);
     }},
    {"ChangeEDevListToMonitorSequence",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.ChangeEDevListToMonitorSequence(1, a.list, 1, 2, 3);
     }},
    {"CheckDeviceKind",
     [](KXCodeGeneratorW& b, Arguments& a) { return b.CheckDeviceKind(&a.dev, &a.flag); }},
    {"CheckEDeviceKind",
     [](KXCodeGeneratorW& b, Arguments& a) { return b.CheckEDeviceKind(&a.edev, &a.kind); }},
    {"CheckEDeviceKindDetail",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.CheckEDeviceKindDetail(&a.edev, &a.kind, &a.detail);
     }},
    {"CheckEDeviceRange",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.CheckEDeviceRange(&a.edev, &a.range_flag);
     }},
    {"ReadEDeviceRange",
     [](KXCodeGeneratorW& b, Arguments& a) {
         return b.ReadEDeviceRange(&a.edev, &a.bound, &a.extension);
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
