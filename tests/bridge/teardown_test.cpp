// Teardown order, and bridges that live side by side.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge_test_support.hpp"

namespace bridge_test {
namespace {

struct TeardownCase {
    const char* what;
    std::function<void(KXCodeGeneratorW&)> before;
    std::vector<std::string> trace;  // what the libraries see from the destructor on
};

void PrintTo(const TeardownCase& c, std::ostream* os) { *os << c.what; }

const TeardownCase kTeardownCases[] = {
    {"TL selected",
     [](KXCodeGeneratorW& b) { ASSERT_EQ(b.Open(kTlCpuType, nullptr, 0), 0u); },
     {"tl.Close", "main.ObjectDelete", "main.Unload", "pkt.ObjectDelete", "pkt.Unload",
      "tl.ObjectDelete", "tl.Unload"}},
    {"a failed Open still selects",
     [](KXCodeGeneratorW& b) {
         fakegen::fake(Library::Pkt).on("Open").answer(1);
         ASSERT_EQ(b.Open(kPktCpuType, nullptr, 0), 1u);
     },
     {"pkt.Close", "main.ObjectDelete", "main.Unload", "pkt.ObjectDelete", "pkt.Unload",
      "tl.ObjectDelete", "tl.Unload"}},
    {"nothing selected", [](KXCodeGeneratorW&) {},
     {"main.ObjectDelete", "main.Unload", "pkt.ObjectDelete", "pkt.Unload", "tl.ObjectDelete",
      "tl.Unload"}},
};

class Teardown : public BridgeTest, public ::testing::WithParamInterface<TeardownCase> {};

TEST_P(Teardown, ClosesThenDeletesAndUnloadsMainPktTl) {
    std::vector<kx_gen> generators;
    {
        KXCodeGeneratorW bridge;
        for (const Library library : {Library::Main, Library::Pkt, Library::Tl}) {
            generators.push_back(generator_made(library));
        }
        GetParam().before(bridge);
        fakegen::clear_log();
    }
    EXPECT_EQ(fakegen::loader_visible(fakegen::trace()), fakegen::loader_visible(GetParam().trace));
    std::vector<kx_gen> deleted;
    for (const fakegen::Call& call : fakegen::calls()) {
        if (call.entry == "ObjectDelete") deleted.push_back(call.generator);
        if (call.entry == "ObjectDelete" || call.entry == "Close") {
            EXPECT_TRUE(call.live) << call.entry;
        }
    }
    EXPECT_EQ(deleted, generators);
}

INSTANTIATE_TEST_SUITE_P(Bridge, Teardown, ::testing::ValuesIn(kTeardownCases),
                         [](const auto& info) { return test_name(info.param.what); });

TEST_F(BridgeTest, AGeneratorOfZeroIsStillDeleted) {
    fakegen::fake(Library::Main).on("ObjectNew").handle(0);
    {
        KXCodeGeneratorW bridge;
        ASSERT_EQ(bridge.Open(kMainCpuType, nullptr, 0), 0u);
        EXPECT_EQ(fakegen::fake(Library::Main).last("Open").generator, 0u);
    }
    EXPECT_EQ(fakegen::fake(Library::Main).last("ObjectDelete").generator, 0u);
}

TEST_F(BridgeTest, TwoBridgesKeepSeparateGeneratorObjects) {
    auto first = std::make_unique<KXCodeGeneratorW>();
    KXCodeGeneratorW second;
    const fakegen::Fake main = fakegen::fake(Library::Main);
    const kx_gen first_main = generator_made(Library::Main, 0);
    const kx_gen second_main = generator_made(Library::Main, 1);
    ASSERT_NE(first_main, second_main);
    EXPECT_EQ(fakegen::live_objects(), 6u);

    ASSERT_EQ(first->Open(kMainCpuType, nullptr, 0), 0u);
    EXPECT_EQ(main.last("Open").generator, first_main);
    ASSERT_EQ(second.Open(kMainCpuType, nullptr, 0), 0u);
    EXPECT_EQ(main.last("Open").generator, second_main);
    EXPECT_EQ(first->last_opened_cpu_type(), kMainCpuType);

    first.reset();
    EXPECT_EQ(main.last("Close").generator, first_main);
    EXPECT_EQ(main.last("ObjectDelete").generator, first_main);
    EXPECT_EQ(main.count("Unload"), 0u);  // the second bridge still holds it
    EXPECT_EQ(fakegen::live_objects(), 3u);

    EXPECT_EQ(second.Close(), 0u);
    EXPECT_EQ(main.last("Close").generator, second_main);
    EXPECT_TRUE(main.last("Close").live);
}

}  // namespace
}  // namespace bridge_test
