// Selection by CPU type and the entry point cache across Open calls.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bridge_test_support.hpp"
#include "lookup_counter.hpp"

namespace bridge_test {
namespace {

struct TypeCase {
    std::uint32_t type;
    Library library;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << std::hex << "0x" << c.type; }

const TypeCase kTypeCases[] = {
    {0x210, Library::Pkt},   {0x21F, Library::Pkt},   {0x30215, Library::Pkt},
    {0x1010, Library::Tl},   {0x101F, Library::Tl},   {0x1019, Library::Tl},
    {0x101D, Library::Tl},   {0x1018, Library::Main}, {0x101C, Library::Main},
    {0x1041, Library::Main}, {0x1042, Library::Main}, {0x1043, Library::Main},
    {0x220, Library::Main},  {0x201, Library::Main},  {0x20F, Library::Main},
    {0x1020, Library::Main}, {1, Library::Main},
};

class Selection : public BridgeTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(Selection, OpenReachesTheLibraryOfTheTypeClass) {
    KXCodeGeneratorW bridge;
    const std::uint16_t item[] = {4, 0, 0x3400, 7};
    const void* items[] = {item};
    ASSERT_EQ(bridge.Open(GetParam().type, items, 1), 0u);

    for (const Library library : {Library::Main, Library::Pkt, Library::Tl}) {
        const fakegen::Fake gen = fakegen::fake(library);
        if (library != GetParam().library) {
            EXPECT_EQ(gen.count("Open"), 0u) << fakegen::name(library);
            continue;
        }
        const fakegen::Call open = gen.last("Open");
        EXPECT_EQ(open.generator, generator_made(library));
        EXPECT_EQ(open.cpu_type, GetParam().type);
        EXPECT_EQ(open.items, (std::vector<std::vector<std::uint16_t>>{{4, 0, 0x3400, 7}}));
    }
    EXPECT_EQ(bridge.last_opened_cpu_type(), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(CpuTypes, Selection, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Type%X", info.param.type);
                             return std::string(name);
                         });

// A sequence of Open calls, each answered by its library as scripted.
struct OpenStep {
    std::uint32_t type;
    std::uint32_t answer;
};

struct CacheCase {
    const char* what;
    std::vector<OpenStep> steps;
    std::optional<Library> shares_main_file; // this library's key names the main file: one module
    std::size_t open_lookups;         // how often "Open" was looked up over the steps
    std::uint32_t last_opened;        // the last opened CPU type afterwards
    std::optional<Library> closes;    // the library a Close reaches afterwards
};

void PrintTo(const CacheCase& c, std::ostream* os) { *os << c.what; }

constexpr std::uint32_t kFails = 0x1234;

const CacheCase kCacheCases[] = {
    {"same library, same bits 8 to 15: kept", {{0x201, 0}, {0x202, 0}}, {}, 1, 0x202,
     Library::Main},
    {"main then PKT, same bits 8 to 15: emptied", {{0x201, 0}, {0x210, 0}}, {}, 2, 0x210,
     Library::Pkt},
    {"bits 8 to 15 differ: emptied", {{0x201, 0}, {0x301, 0}}, {}, 2, 0x301, Library::Main},
    {"one of the 0x1041 class: emptied", {{0x1041, 0}, {0x1050, 0}}, {}, 2, 0x1050,
     Library::Main},
    {"both of the 0x1041 class: kept", {{0x1041, 0}, {0x1043, 0}}, {}, 1, 0x1043,
     Library::Main},
    // Types whose bits 8 to 15 are 0, as are those of "none".
    {"no Open succeeded yet: emptied", {{0x01, kFails}, {0x02, 0}}, {}, 2, 0x02,
     Library::Main},
    {"a failed Open keeps the new library selected", {{0x201, 0}, {0x1010, kFails}}, {}, 2,
     0x201, Library::Tl},
    {"main, failed TL, main again: emptied each time",
     {{0x201, 0}, {0x1010, kFails}, {0x201, 0}}, {}, 3, 0x201, Library::Main},
    {"TL, failed main, main again: the last opened is still TL, emptied",
     {{0x1010, 0}, {0x1018, kFails}, {0x1018, 0}}, {}, 3, 0x1018, Library::Main},
    // One module behind two keys (as in the default registry) is still two
    // libraries: the one chosen decides, not its module.
    {"one module, both outside the TL class: kept", {{0x1018, 0}, {0x101C, 0}}, Library::Tl, 1,
     0x101C, std::nullopt},
    {"one module, one of the TL class: emptied", {{0x1018, 0}, {0x1010, 0}}, Library::Tl, 2,
     0x1010, std::nullopt},
    {"one module, main then PKT: emptied", {{0x201, 0}, {0x210, 0}}, Library::Pkt, 2, 0x210,
     std::nullopt},
    {"one module, PKT then main: emptied", {{0x210, 0}, {0x201, 0}}, Library::Pkt, 2, 0x201,
     std::nullopt},
};

class EntryPointCache : public BridgeTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(EntryPointCache, OpenKeepsOrEmptiesTheCache) {
    const CacheCase& c = GetParam();
    if (c.shares_main_file) {
        fakegen::Registry registry;
        (*c.shares_main_file == Library::Tl ? registry.tl : registry.pkt).name =
            fakegen::file_name(Library::Main);
        fakegen::use_registry(registry);
    }
    KXCodeGeneratorW bridge;
    const fakegen::LookupCounter lookups;
    for (const OpenStep& step : c.steps) {
        for (const Library library : {Library::Main, Library::Pkt, Library::Tl}) {
            fakegen::fake(library).on("Open").answer(step.answer);
        }
        EXPECT_EQ(bridge.Open(step.type, nullptr, 0), step.answer) << std::hex << step.type;
    }
    EXPECT_EQ(lookups.count("Open"), c.open_lookups);
    EXPECT_EQ(bridge.last_opened_cpu_type(), c.last_opened);

    if (c.closes) {
        fakegen::clear_log();
        EXPECT_EQ(bridge.Close(), 0u);
        EXPECT_EQ(fakegen::trace(), std::vector<std::string>{std::string(fakegen::name(*c.closes)) +
                                                             ".Close"});
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, EntryPointCache, ::testing::ValuesIn(kCacheCases),
                         [](const auto& info) { return test_name(info.param.what); });

// Every method answers 0 (ReadEDeviceRange's default is "no range").
void script_success(Library library) { fakegen::fake(library).on("ReadEDeviceRange").answer(0); }

TEST_F(BridgeTest, EntryPointsAreLookedUpOnceWhileTheCacheIsKept) {
    script_success(Library::Main);
    KXCodeGeneratorW bridge;
    const fakegen::LookupCounter lookups;
    ASSERT_EQ(bridge.Open(0x201, nullptr, 0), 0u);
    expect_every_method_answers(bridge, 0);
    expect_every_method_answers(bridge, 0);
    ASSERT_EQ(bridge.Open(0x202, nullptr, 0), 0u);
    expect_every_method_answers(bridge, 0);

    EXPECT_EQ(lookups.count("Open"), 1u);
    for (const Method& method : kMethods) EXPECT_EQ(lookups.count(method.entry), 1u) << method.entry;
    EXPECT_EQ(lookups.total(), 1 + std::size(kMethods));
}

TEST_F(BridgeTest, AfterEmptyingEveryEntryPointIsBoundFromTheNewLibrary) {
    script_success(Library::Main);
    script_success(Library::Pkt);
    KXCodeGeneratorW bridge;
    const fakegen::LookupCounter lookups;
    ASSERT_EQ(bridge.Open(0x201, nullptr, 0), 0u);
    expect_every_method_answers(bridge, 0);
    ASSERT_EQ(bridge.Open(0x210, nullptr, 0), 0u);
    const kx_gen pkt_generator = generator_made(Library::Pkt);
    fakegen::clear_log();
    expect_every_method_answers(bridge, 0);

    for (const Method& method : kMethods) {
        EXPECT_EQ(lookups.count(method.entry), 2u) << method.entry;
        EXPECT_EQ(lookups.modules(method.entry).size(), 2u) << method.entry;
        EXPECT_EQ(fakegen::fake(Library::Pkt).count(method.entry), 1u) << method.entry;
        EXPECT_EQ(fakegen::fake(Library::Pkt).last(method.entry).generator, pkt_generator);
    }
    EXPECT_EQ(fakegen::fake(Library::Main).calls().size(), 0u);
}

}  // namespace
}  // namespace bridge_test
