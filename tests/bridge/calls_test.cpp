// What the calls pass on and answer: arguments and results unchanged, the
// selected generator first, and the bridge's own answers when nothing can be
// called.
#include <cstring>
#include <vector>

#include "bridge_test_support.hpp"
#include "kxplatform.h"
#include "lookup_counter.hpp"

namespace bridge_test {
namespace {

TEST_F(BridgeTest, ResultsPassThroughUnchangedWithTheSelectedGenerator) {
    KXCodeGeneratorW bridge;
    ASSERT_EQ(bridge.Open(kTlCpuType, nullptr, 0), 0u);
    const fakegen::Fake tl = fakegen::fake(Library::Tl);
    std::uint32_t code = 0x7000001;
    for (const Method& method : kMethods) {
        tl.on(method.entry).answer(++code);
        Arguments arguments;
        EXPECT_EQ(method.call(bridge, arguments), code) << method.entry;
        EXPECT_EQ(tl.last(method.entry).generator, generator_made(Library::Tl)) << method.entry;
    }
    tl.on("Open").answer(0x4080003);
    EXPECT_EQ(bridge.Open(kTlCpuType, nullptr, 0), 0x4080003u);
}

TEST_F(BridgeTest, ArgumentsAndOutputsPassThrough) {
    KXCodeGeneratorW bridge;
    ASSERT_EQ(bridge.Open(kMainCpuType, nullptr, 0), 0u);
    const fakegen::Fake gen = fakegen::fake(Library::Main);

    const std::uint16_t item_a[] = {3, 0, 0x0307};
    const std::uint16_t item_b[] = {5, 0, 0x5A00, 1, 2};
    const void* items[] = {item_a, item_b};
    EXPECT_EQ(bridge.SetParameterBlock(items, 2), 0u);
    EXPECT_EQ(gen.last("SetParameterBlock").items,
              (std::vector<std::vector<std::uint16_t>>{{3, 0, 0x0307}, {5, 0, 0x5A00, 1, 2}}));

    gen.on("ChangePToMcode").code(0x5D400007);
    const unsigned char input[2] = {2, 2};
    KXCodeGeneratorW::Output<KXProgramRequest> request{{0, 2, reinterpret_cast<std::uintptr_t>(input), {}}, {}};
    KXCodeGeneratorW::Output<std::uint32_t> value;
    EXPECT_EQ(bridge.ChangePToMcode(request, value), 0u);
    EXPECT_EQ(gen.last("ChangePToMcode").input, (std::vector<std::uint8_t>{2, 2}));
    ASSERT_NE(request.value.Code, 0u);
    std::uint32_t word = 0;
    std::memcpy(&word, reinterpret_cast<const void*>(request.value.Code), sizeof word);
    EXPECT_EQ(word, 0x5D400007u);
    kx_task_free(reinterpret_cast<void*>(request.value.Code));

    // The records are packed: their fields are compared as copies (unary +).
    Arguments a;
    gen.dev(u"D100", {0x20, 0, 100, 0});
    EXPECT_EQ(bridge.ChangeTextToDevcode(a.text, 7, a.dev), 0u);
    EXPECT_EQ(gen.last("ChangeTextToDevcode").text, u"D100");
    EXPECT_EQ(gen.last("ChangeTextToDevcode").option, 7u);
    EXPECT_EQ(+a.dev.value.DeviceNumber, 100u);

    gen.edev(u"D100", {0x20, 0xD3, 100, 5, 0x40, 9, 0, 1});
    EXPECT_EQ(bridge.ChangeTextToEdevcode(a.text, 0x47, a.edev), 0u);
    EXPECT_EQ(gen.last("ChangeTextToEdevcode").option, 0x47u);
    EXPECT_EQ(+a.edev.value.ExtDeviceCode, 0xD3);
    EXPECT_EQ(+a.edev.value.Flags, 0x40);

    gen.on_device("ChangeEdevToTextcode", 0x20).text(u"D100");
    EXPECT_EQ(bridge.ChangeEdevToTextcode(a.edev.get(), 7, a.reverse_text), 0u);
    EXPECT_EQ(std::u16string(a.reverse_text.get()), u"D100");
    EXPECT_EQ(+gen.last("ChangeEdevToTextcode").edev.ExtNumber, 5u);

    gen.on("ChangeEDevListToMonitorSequence").rewrite({{0x21, 0, 7, 0, 0, 0, 0, 0}});
    EXPECT_EQ(bridge.ChangeEDevListToMonitorSequence(1, a.list, 2, 3), 0u);
    const fakegen::Call monitor = gen.last("ChangeEDevListToMonitorSequence");
    EXPECT_EQ((std::vector<std::uint32_t>{monitor.value, monitor.count, monitor.value2, monitor.value3}),
              (std::vector<std::uint32_t>{1, 1, 2, 3}));
    EXPECT_EQ(+monitor.list.at(0).DeviceCode, 0x20);
    EXPECT_EQ(+a.list.value.DeviceCode, 0x21);

    gen.on("CheckDeviceKind").flag(0);
    EXPECT_EQ(bridge.CheckDeviceKind(a.dev.get(), a.flag), 0u);
    EXPECT_EQ(a.flag.value, 0u);
    EXPECT_EQ(+gen.last("CheckDeviceKind").dev.DeviceNumber, 100u);

    gen.on("CheckEDeviceKindDetail").kind(7).detail(6);
    EXPECT_EQ(bridge.CheckEDeviceKindDetail(a.edev.get(), a.kind, a.detail), 0u);
    EXPECT_EQ(a.kind.value, 7);
    EXPECT_EQ(a.detail.value, 6);

    gen.on("CheckEDeviceRange").flag(1);
    EXPECT_EQ(bridge.CheckEDeviceRange(a.edev.get(), a.range_flag), 0u);
    EXPECT_EQ(a.range_flag.value, 1);

    gen.on("ReadEDeviceRange").answer(0).range(0x100000000, -1);
    EXPECT_EQ(bridge.ReadEDeviceRange(a.edev.get(), a.bound, a.extension), 0u);
    EXPECT_EQ(a.bound.value, 0x100000000);
    EXPECT_EQ(a.extension.value, -1);
}

TEST_F(BridgeTest, NothingSelectedAnswersNoGeneratorAndLooksNothingUp) {
    KXCodeGeneratorW bridge;
    fakegen::clear_log();
    const fakegen::LookupCounter lookups;
    expect_every_method_answers(bridge, KXCPU_NO_GENERATOR);
    EXPECT_EQ(lookups.total(), 0u);
    EXPECT_TRUE(fakegen::calls().empty());
}

TEST_F(BridgeTest, AMissingEntryPointAnswersNoEntryPointAndCallsNothing) {
    fakegen::Registry registry;
    registry.main.name = fakegen::file_name(Library::Bare);
    fakegen::use_registry(registry);
    {
        KXCodeGeneratorW bridge;
        const fakegen::LookupCounter lookups;
        EXPECT_EQ(bridge.Open(kMainCpuType, nullptr, 0), KXCPU_NO_ENTRY_POINT);
        EXPECT_EQ(bridge.last_opened_cpu_type(), 0u);
        expect_every_method_answers(bridge, KXCPU_NO_ENTRY_POINT);
        // Only found addresses are kept: the next call asks again.
        EXPECT_EQ(bridge.Open(kMainCpuType, nullptr, 0), KXCPU_NO_ENTRY_POINT);
        EXPECT_EQ(lookups.count("Open"), 2u);
        // The PKT library is still reachable from here.
        EXPECT_EQ(bridge.Open(kPktCpuType, nullptr, 0), 0u);
    }
    EXPECT_EQ(fakegen::loader_visible(fakegen::trace()),
              fakegen::loader_visible({"bare.Load", "bare.ObjectNew", "pkt.Load", "pkt.ObjectNew", "tl.Load",
                                       "tl.ObjectNew", "pkt.Open", "pkt.Close", "bare.ObjectDelete", "bare.Unload",
                                       "pkt.ObjectDelete", "pkt.Unload", "tl.ObjectDelete", "tl.Unload"}));
}

TEST_F(BridgeTest, ObjectNewAndObjectDeleteAreLookedUpAtEachUse) {
    const fakegen::LookupCounter lookups;
    {
        KXCodeGeneratorW bridge;
        ASSERT_EQ(bridge.Open(kMainCpuType, nullptr, 0), 0u);
        EXPECT_EQ(lookups.count("ObjectNew"), 3u);
        // Discovery checks that each library can delete what it makes.
        EXPECT_EQ(lookups.count("ObjectDelete"), 3u);
    }
    EXPECT_EQ(lookups.count("ObjectNew"), 3u);
    EXPECT_EQ(lookups.count("ObjectDelete"), 6u);
}

}  // namespace
}  // namespace bridge_test
