// The NOP code word: asked of the code generator library once and cached,
// the default 0x5D400000 when the library cannot give it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fake_generator.hpp"
#include "kxcodegen.h"
#include "kxcpu_plc_va.h"
#include "support/cpu_types.hpp"
#include "support/host_cpu.hpp"
#include "support/series_cpu_test.hpp"

namespace {

constexpr std::uint32_t kDefaultNopCode = 0x5D400000u;

class NopCode : public kx::test::SeriesCpuTest {
protected:
    void open() const { DeviceCheckTableMake2(cpu(), nullptr, kx::test::kMainCpuType); }
    std::size_t asked() const { return main_.count("ChangePToMcode"); }

    fakegen::Fake main_ = fakegen::fake(fakegen::Library::Main);
};

TEST_F(NopCode, AskedOnceWithTheRequestBlock) {
    open();
    main_.on("ChangePToMcode").code(0x5D400007u);
    EXPECT_EQ(GetNopCodeData(cpu()), 0x5D400007u);
    EXPECT_EQ(GetNopCodeData(cpu()), 0x5D400007u);
    ASSERT_EQ(asked(), 1u);

    const fakegen::Call call = main_.last("ChangePToMcode");
    EXPECT_EQ(call.request[0], 0u);
    EXPECT_EQ(call.request[1], 2u);
    EXPECT_NE(call.request[2], 0u);
    EXPECT_EQ(call.request[3], 0u);
    EXPECT_EQ(call.request[4], 0u);
    EXPECT_EQ(call.request[5], 0u);
    EXPECT_EQ(call.input, (std::vector<std::uint8_t>{0x02, 0x02}));
    EXPECT_EQ(call.value, 0u);
    EXPECT_FALSE(call.null_pointer);
}

// Each failure gives the default, which is then cached like a fetched code.
// (The code memory the library hands back, on failure too, is freed: the
// sanitizer build's leak check and the allocation-failure test see it.)
TEST_F(NopCode, FailuresGiveTheCachedDefault) {
    struct Case {
        const char* name;
        bool opened;
        std::uint32_t result;
        bool code_memory;
    } const cases[] = {
        {"before the generator is opened", false, 0, true},
        {"a failing call that still hands back memory", true, 0x1234, true},
        {"a failing call", true, 0x4000004u, false},
        {"success with no code memory", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_cpu();
        if (c.opened) open();
        fakegen::Script script = main_.on("ChangePToMcode").answer(c.result);
        if (c.code_memory) script.code(0x11111111u);
        EXPECT_EQ(GetNopCodeData(cpu()), kDefaultNopCode);
        EXPECT_EQ(asked(), c.opened ? 1u : 0u);
        // Cached: asked no more, even once the generator is opened.
        open();
        EXPECT_EQ(GetNopCodeData(cpu()), kDefaultNopCode);
        EXPECT_EQ(asked(), c.opened ? 1u : 0u);
    }
}

TEST_F(NopCode, AFetchedZeroIsAskedAgain) {
    open();
    main_.on("ChangePToMcode").code(0);
    EXPECT_EQ(GetNopCodeData(cpu()), 0u);
    EXPECT_EQ(GetNopCodeData(cpu()), 0u);
    EXPECT_EQ(asked(), 2u);
    main_.on("ChangePToMcode").code(0x5D400001u);
    EXPECT_EQ(GetNopCodeData(cpu()), 0x5D400001u);
    EXPECT_EQ(GetNopCodeData(cpu()), 0x5D400001u);
    EXPECT_EQ(asked(), 3u);
}

TEST(NopCodeWithoutLibrary, GivesTheDefault) {
    fakegen::Registry registry;
    registry.main.present = false;
    fakegen::use_registry(registry);
    const kx::test::CpuPtr cpu(CommunicationCPUVA());
    DeviceCheckTableMake2(cpu.get(), nullptr, kx::test::kMainCpuType);
    EXPECT_EQ(GetNopCodeData(cpu.get()), kDefaultNopCode);
}

}  // namespace
