// Discovery: which libraries a new bridge loads for a given registry.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge_test_support.hpp"
#include "bridge/registry_value.hpp"

namespace bridge_test {
namespace {

// A name of exactly `length` characters that still names the library: the
// leading backslashes become extra slashes in the path.
std::string padded_name(Library library, std::size_t length) {
    const std::string file = fakegen::file_name(library);
    return std::string(length - file.size(), '\\') + file;
}

std::u16string utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct DiscoveryCase {
    const char* what;
    std::function<void(fakegen::Registry&)> change;
    std::vector<Library> loaded;
};

void PrintTo(const DiscoveryCase& c, std::ostream* os) { *os << c.what; }

const std::vector<Library> kAll = {Library::Main, Library::Pkt, Library::Tl};

const DiscoveryCase kDiscoveryCases[] = {
    {"everything present", [](fakegen::Registry&) {}, kAll},
    {"no CurrentVersion key", [](fakegen::Registry& r) { r.current_version = false; }, {}},
    {"no InstallPath", [](fakegen::Registry& r) { r.install_path.reset(); }, {}},
    {"no CodeGeneratorW key", [](fakegen::Registry& r) { r.main.present = false; }, {}},
    {"no CodeGeneratorW name", [](fakegen::Registry& r) { r.main.name.reset(); }, {}},
    {"no CodeGeneratorWPKT key", [](fakegen::Registry& r) { r.pkt.present = false; },
     {Library::Main}},
    {"no CodeGeneratorWPKT name", [](fakegen::Registry& r) { r.pkt.name.reset(); },
     {Library::Main}},
    {"no CodeGeneratorWTL key", [](fakegen::Registry& r) { r.tl.present = false; },
     {Library::Main, Library::Pkt}},
    {"no CodeGeneratorWTL name", [](fakegen::Registry& r) { r.tl.name.reset(); },
     {Library::Main, Library::Pkt}},
    {"main library file missing", [](fakegen::Registry& r) { r.main.name = "libmissing.so"; },
     {Library::Pkt, Library::Tl}},
    {"PKT library file missing", [](fakegen::Registry& r) { r.pkt.name = "libmissing.so"; },
     {Library::Main, Library::Tl}},
    {"main name of 127 characters",
     [](fakegen::Registry& r) { r.main.name = padded_name(Library::Main, 127); }, kAll},
    {"main name of 128 characters ends discovery",
     [](fakegen::Registry& r) { r.main.name = padded_name(Library::Main, 128); }, {}},
    {"PKT name of 128 characters ends discovery",
     [](fakegen::Registry& r) { r.pkt.name = padded_name(Library::Pkt, 128); }, {Library::Main}},
    {"InstallPath of 128 characters ends discovery",
     [](fakegen::Registry& r) {
         r.install_path->insert(0, 128 - r.install_path->size(), '/');
     },
     {}},
    {"TL name of 128 characters is read",
     [](fakegen::Registry& r) { r.tl.name = padded_name(Library::Tl, 128); }, kAll},
    {"TL name of 1000 characters is read",
     [](fakegen::Registry& r) { r.tl.name = padded_name(Library::Tl, 1000); }, kAll},
    {"main name as binary data without a NUL",
     [](fakegen::Registry& r) {
         r.main.data = fakegen::hex_utf16(utf16(fakegen::file_name(Library::Main)));
     },
     kAll},
    {"TL name as binary data without a NUL",
     [](fakegen::Registry& r) {
         r.tl.data = fakegen::hex_utf16(utf16(fakegen::file_name(Library::Tl)));
     },
     kAll},
    {"main name of an odd number of bytes",
     [](fakegen::Registry& r) {
         r.main.data = fakegen::hex_utf16(utf16(fakegen::file_name(Library::Main))) + ",41";
     },
     kAll},
    {"main name of DWORD type names no file",
     [](fakegen::Registry& r) { r.main.data = "dword:0000006c"; }, {Library::Pkt, Library::Tl}},
    {"main library lacks ObjectNew",
     [](fakegen::Registry& r) { r.main.name = fakegen::file_name(Library::NoObjectNew); },
     {Library::Pkt, Library::Tl}},
    {"main library lacks ObjectDelete",
     [](fakegen::Registry& r) { r.main.name = fakegen::file_name(Library::NoObjectDelete); },
     {Library::Pkt, Library::Tl}},
};

class Discovery : public BridgeTest, public ::testing::WithParamInterface<DiscoveryCase> {};

TEST_P(Discovery, LoadsTheLibrariesTheRegistryReaches) {
    fakegen::Registry registry;
    GetParam().change(registry);
    fakegen::use_registry(registry);
    const auto expected_loaded = [&](Library library) {
        return std::count(GetParam().loaded.begin(), GetParam().loaded.end(), library) == 1;
    };
    {
        KXCodeGeneratorW bridge;
        for (const Library library : fakegen::kAllLibraries) {
            const fakegen::Fake gen = fakegen::fake(library);
            const bool loaded = expected_loaded(library);
            EXPECT_EQ(gen.count("ObjectNew"), loaded ? 1u : 0u) << fakegen::name(library);
            EXPECT_EQ(gen.live_objects(), loaded ? 1u : 0u) << fakegen::name(library);
            // What is mapped now: a refused library has come and gone again.
            if (fakegen::kFreedLibrariesUnmap) {
                EXPECT_EQ(gen.count("Load") - gen.count("Unload"), loaded ? 1u : 0u) << fakegen::name(library);
            }
        }
        EXPECT_EQ(bridge.last_opened_cpu_type(), 0u);
    }
    for (const Library library : fakegen::kAllLibraries) {
        const fakegen::Fake gen = fakegen::fake(library);
        EXPECT_EQ(gen.count("ObjectDelete"), expected_loaded(library) ? 1u : 0u)
            << fakegen::name(library);
        if (fakegen::kFreedLibrariesUnmap) {
            EXPECT_EQ(gen.count("Load"), gen.count("Unload")) << fakegen::name(library);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Registry, Discovery, ::testing::ValuesIn(kDiscoveryCases),
                         [](const auto& info) { return test_name(info.param.what); });

// Why a block of discovery stops, as hosts that report on it learn it.
TEST_F(BridgeTest, LocateLibrarySaysWhyABlockStops) {
    using kx::bridge::GeneratorKind;
    using kx::bridge::ValueProblem;
    struct Case {
        const char* what;
        std::function<void(fakegen::Registry&)> change;
        GeneratorKind kind;
        ValueProblem install_path;
        std::optional<ValueProblem> name;  // nullopt: not read
    };
    const auto lengthen = [](fakegen::Registry& r) { r.install_path->insert(0, 200, '/'); };
    const Case cases[] = {
        {"everything present", [](fakegen::Registry&) {}, GeneratorKind::Main, ValueProblem::None,
         ValueProblem::None},
        {"no CurrentVersion key", [](fakegen::Registry& r) { r.current_version = false; },
         GeneratorKind::Main, ValueProblem::MissingKey, std::nullopt},
        {"no InstallPath", [](fakegen::Registry& r) { r.install_path.reset(); },
         GeneratorKind::Pkt, ValueProblem::MissingValue, std::nullopt},
        {"a long InstallPath for main", lengthen, GeneratorKind::Main, ValueProblem::TooLong,
         std::nullopt},
        {"a long InstallPath for PKT", lengthen, GeneratorKind::Pkt, ValueProblem::TooLong,
         std::nullopt},
        {"a long InstallPath for TL", lengthen, GeneratorKind::Tl, ValueProblem::None,
         ValueProblem::None},
        {"no CodeGeneratorWPKT key", [](fakegen::Registry& r) { r.pkt.present = false; },
         GeneratorKind::Pkt, ValueProblem::None, ValueProblem::MissingKey},
        {"no main name", [](fakegen::Registry& r) { r.main.name.reset(); }, GeneratorKind::Main,
         ValueProblem::None, ValueProblem::MissingValue},
        {"a main name of 128 characters",
         [](fakegen::Registry& r) { r.main.name = padded_name(Library::Main, 128); },
         GeneratorKind::Main, ValueProblem::None, ValueProblem::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakegen::Registry registry;
        c.change(registry);
        fakegen::use_registry(registry);
        const kx::bridge::LibraryLocation location = kx::bridge::locate_library(c.kind);
        EXPECT_EQ(location.install_path.problem, c.install_path);
        EXPECT_EQ(location.name ? std::optional(location.name->problem) : std::nullopt, c.name);
        EXPECT_EQ(location.found(),
                  c.install_path == ValueProblem::None && c.name == ValueProblem::None);
    }
}

TEST_F(BridgeTest, WithoutTheMainKeyEveryCallAnswersNoGenerator) {
    fakegen::Registry registry;
    registry.main.present = false;
    fakegen::use_registry(registry);
    KXCodeGeneratorW bridge;
    for (const std::uint32_t type : {kMainCpuType, kPktCpuType, kTlCpuType}) {
        EXPECT_EQ(bridge.Open(type, nullptr, 0), KXCPU_NO_GENERATOR) << std::hex << type;
    }
    expect_every_method_answers(bridge, KXCPU_NO_GENERATOR);
    EXPECT_TRUE(fakegen::calls().empty());
}

TEST_F(BridgeTest, AMissingMainLibraryLeavesPktAndTlReachable) {
    fakegen::Registry registry;
    registry.main.name = "libmissing.so";
    fakegen::use_registry(registry);
    KXCodeGeneratorW bridge;

    EXPECT_EQ(bridge.Open(kMainCpuType, nullptr, 0), KXCPU_NO_GENERATOR);
    expect_every_method_answers(bridge, KXCPU_NO_GENERATOR);
    EXPECT_EQ(fakegen::fake(Library::Pkt).count("Open"), 0u);

    EXPECT_EQ(bridge.Open(kPktCpuType, nullptr, 0), 0u);
    EXPECT_EQ(fakegen::fake(Library::Pkt).count("Open"), 1u);
    EXPECT_EQ(bridge.last_opened_cpu_type(), kPktCpuType);
}

}  // namespace
}  // namespace bridge_test
