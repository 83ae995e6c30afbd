// Loading the plug-in as a host does: every export by name, the handshake,
// and refusing libraries that are not the plug-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "commands/conversions.hpp"
#include "setup/cpu_session.hpp"
#include "exit_status.hpp"
#include "setup/locations.hpp"
#include "setup/models.hpp"
#include "support/child_process.hpp"
#include "setup/plugin_library.hpp"
#include "support/temp_dir.hpp"

namespace kxcli {
namespace {

using ::testing::HasSubstr;

// Loads a plug-in library, opens sessions on it and converts designations, checking that a failed
// setup arrives as SetupError and a refused text as a result code in its row. The loading tests
// read the refusal through this helper, which turns the exception into its message; an empty
// string means that nothing was thrown. The other tests build a CpuSession on plugin.api(), so
// each declares the PluginLibrary first and destroys it last. The search test changes the process
// environment and clears the variable again before its final check.
std::string setup_error_of(const std::string& plugin_path) {
    try {
        const PluginLibrary plugin(plugin_path);
    } catch (const SetupError& error) {
        return error.what();
    }
    return {};
}

TEST(CliPluginLibrary, ResolvesEveryExportOfThePlugin) {
    const PluginLibrary plugin(KXCPU_TEST_PLUGIN);
    int resolved = 0;
// Adds one for each export whose pointer in the API table is set, so the sum reaches 31 only when
// KXCPU_EXPORTS lists at least that many names and they were found. Adding an export to the list
// means raising the expected count.
#define KXCLI_TEST_RESOLVED_(name) resolved += plugin.api().name != nullptr;
    KXCPU_EXPORTS(KXCLI_TEST_RESOLVED_)
#undef KXCLI_TEST_RESOLVED_
    EXPECT_EQ(resolved, 31);
}

TEST(CliPluginLibrary, RefusesWhatIsNotThePlugin) {
    EXPECT_THAT(setup_error_of(KXCPU_TEST_MISSING_EXPORT_PLUGIN),
                HasSubstr("lacks the export(s) DeviceCheckConvertNoRangeCheckEX;"));
    EXPECT_THAT(setup_error_of("/nonexistent/libKXCPU_PLC_VA.so"), HasSubstr("cannot be loaded"));
    const kx::test::TempDir folder;
    EXPECT_THAT(setup_error_of(folder.write("not-a-library.so", "not a library\n")), HasSubstr("cannot be loaded"));
}

TEST(CliHandshake, ThePluginAnswersEveryKeyAndLeavesTheRestAlone) {
    const PluginLibrary plugin(KXCPU_TEST_PLUGIN);
    for (const Model& model : kModels) {
        const CpuSession session(plugin.api(), model);
        for (const HandshakeCheck& check : session.handshake()) EXPECT_TRUE(check.answered) << model.name << std::hex << check.key;
        EXPECT_NO_THROW(CpuSession::require_handshake(session.handshake()));
    }
}

TEST(CliHandshake, AWrongAnswerIsRefused) {
    const PluginLibrary plugin(KXCPU_TEST_BAD_HANDSHAKE_PLUGIN);
    const CpuSession session(plugin.api(), kModels[0]);
    // The checks below pick entries by position, so they depend on the order in which handshake()
    // lists its keys.
    const auto checks = session.handshake();
    EXPECT_FALSE(checks[0].answered); // a wrong signature
    EXPECT_FALSE(checks[1].answered); // no answer at all
    EXPECT_TRUE(checks[3].answered);  // the unknown key left the record alone
    try {
        CpuSession::require_handshake(checks);
        ADD_FAILURE() << "accepted";
    } catch (const SetupError& error) {
        EXPECT_THAT(error.what(), HasSubstr("0x4B580001"));
    }
}

TEST(CliFindPlugin, NamedPathThenEnvironmentThenBesideTheProgram) {
    EXPECT_EQ(find_plugin(KXCPU_TEST_PLUGIN), KXCPU_TEST_PLUGIN);
    EXPECT_THROW(find_plugin("/nonexistent/plugin.so"), SetupError);

    kx::test::set_environment(kPluginEnvironmentVariable, KXCPU_TEST_PLUGIN);
    EXPECT_EQ(find_plugin(""), KXCPU_TEST_PLUGIN);
    // A bad path in the variable ends the search with an error naming both; it does not fall
    // through to the library beside the program, which the last check finds.
    kx::test::set_environment(kPluginEnvironmentVariable, "/nonexistent/plugin.so");
    try {
        find_plugin("");
        ADD_FAILURE() << "accepted";
    } catch (const SetupError& error) {
        EXPECT_THAT(error.what(), HasSubstr("/nonexistent/plugin.so ($KXCPU_PLUGIN"));
    }
    // The bad path has to go first, or the search would stop at it again.
    kx::test::set_environment(kPluginEnvironmentVariable, std::nullopt);
    // The test program lives in <build>/bin, like kxcpu.
    EXPECT_EQ(std::filesystem::path(find_plugin("")).lexically_normal(),
              std::filesystem::path(KXCPU_TEST_PLUGIN).lexically_normal());
}

TEST(CliRadixConversion, ThroughThePlugin) {
    const PluginLibrary plugin(KXCPU_TEST_PLUGIN);
    const CpuSession session(plugin.api(), kModels[0]);
    // 12A in radix 16 is 256 + 32 + 10 = 298. Radix 8 stops at the F of 1F and keeps 1, while
    // radix 10 refuses 12A; 99999999999 is capped at 2147483647 and still counts as OK.
    const struct {
        const char* text;
        std::int32_t radix;
        std::uint32_t result;
        std::int32_t number;
    } cases[] = {
        {"", 10, KXCPU_BAD_DEVICE, 0},       {"12A", 10, KXCPU_BAD_NUMBER, 0},
        {"A12", 10, KXCPU_BAD_DEVICE, 0},    {"12A", 16, KXCPU_OK, 298},
        {"1F", 8, KXCPU_OK, 1},              {"-1", 10, KXCPU_BAD_DEVICE, 0},
        {"99999999999", 10, KXCPU_OK, 2147483647},
    };
    for (const auto& c : cases) {
        const auto conversion = make_radix(session, c.radix);
        Row row;
        row.clear(1, c.text);
        conversion->convert(c.text, row);
        EXPECT_EQ(row.result, c.result) << c.text << " radix " << c.radix;
        EXPECT_EQ(row.has_number, c.result == KXCPU_OK) << c.text;
        // The number column of the refused cases is never compared.
        if (row.has_number) {
            EXPECT_EQ(row.number, c.number) << c.text;
        }
    }
}

}  // namespace
}  // namespace kxcli
