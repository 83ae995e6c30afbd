// kxcpu conform end to end: the real binary on the reference generator, which
// must pass every check, and on the scripted fake, each fault it can play
// reported as the failure of the matching check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "conform/sanitizer_runtime.hpp"
#include "kxcpu_process.hpp"

namespace kxcli::testing {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

// The fake as a small generator of its own: it knows D0 and nothing else.
constexpr const char* kSmallGenerator =
    "ChangeTextToEdevcode answer=0x4080006\n"
    "ChangeTextToDevcode answer=0x4080006\n"
    "ChangeEdevToTextcode answer=0x408000B\n"
    "ChangeTextToEdevcode on_text=D0 answer=0 edev=0x20,0,0,0,0,0,0,0\n"
    "ChangeTextToDevcode on_text=D0 answer=0 dev=0x20,0,0,0\n"
    "ChangeEdevToTextcode on_device=0x20 answer=0 text=D0\n";
// Kept apart from the script above so that a test can leave it out and see the check of
// ChangePToMcode fail.
constexpr const char* kNopCode = "ChangePToMcode code=0x5D400000 size=4\n";

// One finished run of kxcpu conform. The map finds a row by its check, but sorts by name, so order
// keeps the sequence in which the rows were printed.
struct Conform {
    int exit_status = -1;
    std::string err;
    std::map<std::string, json> rows;
    std::vector<std::string> order;

    // A missing row is recorded as a failure, yet the call still returns a reference to a static
    // empty object. Lookups with a default then give empty values and the test goes on to its next
    // expectation.
    const json& row(const std::string& check) const {
        static const json none = json::object();
        const auto found = rows.find(check);
        if (found == rows.end()) ADD_FAILURE() << "no row " << check;
        return found == rows.end() ? none : found->second;
    }
    std::string verdict(const std::string& check) const { return row(check).value("verdict", ""); }
    // Returns an empty string when the key is absent or its value is not a string, so a number
    // such as checked has to be read through row() instead.
    std::string field(const std::string& check, const char* key) const {
        const json& value = row(check).value(key, json());
        return value.is_string() ? value.get<std::string>() : "";
    }
    // Lists the checks by name, in printed order. Comparing the list with an empty one makes a
    // failed test print the names concerned.
    std::vector<std::string> with_verdict(const std::string& verdict) const {
        std::vector<std::string> checks;
        for (const std::string& check : order)
            if (rows.at(check).at("verdict") == verdict) checks.push_back(check);
        return checks;
    }
};

// Runs the real binary with --json and reads one object per output line. The fake generator gets
// its script through the environment variable FAKEGEN_SCRIPT, which is set only when there is a
// script.
Conform conform(const std::string& library, std::vector<std::string> arguments = {}, const std::string& script = "") {
    std::vector<std::string> command = {"conform", library, "--json"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Declared before the run and destroyed when the function returns, so the script file exists
    // for as long as the child process may read it.
    const TemporaryFile script_file(script, "script");
    const ProcessResult run =
        run_kxcpu(command, script.empty() ? ProcessOptions{} : with_environment("FAKEGEN_SCRIPT", script_file.path()));
    Conform result;
    result.exit_status = run.exit_status;
    result.err = run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // Throws on a line that is not JSON, which ends the test: with --json nothing else may
        // appear on standard output.
        const json row = json::parse(line);
        result.order.push_back(row.at("check"));
        result.rows[row.at("check")] = row;
    }
    return result;
}

// Plays the small generator with one fault. The fault's lines come after the basic ones, since
// several of them name the same function and condition as a basic line in order to change its
// answer.
Conform small_generator(const std::string& fault, std::vector<std::string> arguments = {}, bool nop_code = true) {
    return conform(KXCPU_TEST_FAKE_MAIN, std::move(arguments), kSmallGenerator + std::string(nop_code ? kNopCode : "") + fault);
}

TEST(Conform, TheReferenceGeneratorPassesEveryCheck) {
    const Conform run = conform(KXCPU_TEST_GENERATOR, {"--device-points", "D=100,M=none,ZR=50"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.with_verdict("fail"), std::vector<std::string>{});
    EXPECT_EQ(run.with_verdict("warn"), std::vector<std::string>{});
    EXPECT_EQ(run.with_verdict("unsupported"), std::vector<std::string>{});
    EXPECT_EQ(run.with_verdict("skipped"), std::vector<std::string>{});
    // Every row of the device name table was written and accepted.
    std::size_t device_rows = 0;
    // Each comparison adds 0 or 1. Names such as U are reported under qualifier. and not under
    // device., so both prefixes are needed to reach the full number of table rows.
    for (const std::string& check : run.order) device_rows += check.starts_with("device.") || check.starts_with("qualifier.");
    EXPECT_EQ(device_rows, 53u);
    // One check for each entry of --device-points above: D, M and ZR.
    EXPECT_EQ(run.row("ranges.device_points").at("checked"), 3);
    EXPECT_EQ(run.verdict("speed.ChangeTextToEdevcode"), "info");
    EXPECT_THAT(run.field("speed.ChangeTextToEdevcode", "answer"), HasSubstr("ns per call"));
}

TEST(Conform, ASmallGeneratorPassesAndTheDevicesItLacksAreUnsupported) {
    const Conform run = small_generator("");
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.with_verdict("fail"), std::vector<std::string>{});
    EXPECT_EQ(run.verdict("device.D"), "pass");
    EXPECT_EQ(run.verdict("device.M"), "unsupported");
    EXPECT_EQ(run.verdict("qualifier.U"), "unsupported");
    EXPECT_EQ(run.verdict("text.round_trip"), "pass");
    EXPECT_EQ(run.verdict("robustness.single_characters"), "pass");
    // 0xFFFF is 65535, one fewer than the 65536 values a UTF-16 unit can take.
    EXPECT_EQ(run.row("robustness.single_characters").at("checked"), 0xFFFF);
}

// examples/minimal_generator knows M, D, X, Y and W: those pass, every other
// row of the device name table is unsupported, and nothing fails.
TEST(Conform, TheMinimalGeneratorExamplePassesForItsDevicesAndLacksTheRest) {
    const Conform run = conform(KXCPU_TEST_MINIMAL_GENERATOR, {"--device-points", "D=100,M=none"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.with_verdict("fail"), std::vector<std::string>{});
    EXPECT_EQ(run.with_verdict("warn"), std::vector<std::string>{});
    std::vector<std::string> passed, unsupported;
    for (const std::string& check : run.order) {
        if (!check.starts_with("device.") && !check.starts_with("qualifier.")) continue;
        (run.verdict(check) == "pass" ? passed : unsupported).push_back(check);
    }
    // The order is that of the device name table, where the codes of X and Y come before that of
    // D, and W follows later.
    EXPECT_EQ(passed, (std::vector<std::string>{"device.M", "device.X", "device.Y", "device.D", "device.W"}));
    // With five devices passing, 48 rows remain, so a device that failed or was skipped cannot go
    // unnoticed.
    EXPECT_EQ(unsupported.size(), 53u - passed.size());
    for (const std::string& check : unsupported) EXPECT_EQ(run.verdict(check), "unsupported") << check;
    for (const char* check : {"text.round_trip", "ranges.agree", "ranges.device_points", "kinds.access_size",
                              "nop.task_memory", "outputs.bounds", "robustness.single_characters", "exports.symbols"})
        EXPECT_EQ(run.verdict(check), "pass") << check;
}

TEST(Conform, EachFaultOfTheFakeFailsItsCheck) {
    const struct {
        const char* fault;
        std::string script;
        const char* check;
        const char* answer; // a part of the row's answer
        bool nop_code = true;
        const char* only = nullptr; // --only: the group of the check
    } cases[] = {
        {"reverse text without its NUL", "ChangeEdevToTextcode on_device=0x20 text=" + std::string(130, 'X') + "\n",
         "text.reverse_nul", "128 units without a NUL"},
        {"kind without an access size", "CheckEDeviceKind on_device=0x20 kind=11\n", "kinds.access_size",
         "CheckEDeviceKind: kind 11"},
        {"detail value outside 2 to 6", "CheckEDeviceKindDetail on_device=0x20 detail=7\n", "kinds.detail_value",
         "detail 7"},
        {"the two kind queries disagree", "CheckEDeviceKindDetail on_device=0x20 kind=3\n", "kinds.agree", "kind 3"},
        {"range answer contradicting the range check", "ReadEDeviceRange on_device=0x20 answer=0 range=0,0\n",
         "ranges.agree", "flag 0"},
        {"DevCode and EDevCode disagree", "ChangeTextToDevcode on_text=D0 dev=0x21,0,0,0\n", "text.devcode_agrees",
         "DevCode 21 00"},
        {"unstable round trip",
         "ChangeTextToEdevcode on_text=D16 answer=0 edev=0x20,0,16,0,0,0,0,0\n"
         "ChangeTextToDevcode on_text=D16 answer=0 dev=0x20,0,16,0\n"
         "ChangeEdevToTextcode on_device=0x20 text=D16\n",
         "text.round_trip", "20 00 10000000"},
        {"a code that names no device", "ChangeTextToEdevcode on_text=D0 edev=0x07,0,0,0,0,0,0,0\n"
                                        "ChangeTextToDevcode on_text=D0 dev=0x07,0,0,0\n",
         "device.D", "DeviceCode 0x7"},
        {"a crash on an unpaired surrogate", "ChangeTextToEdevcode on_text=\\uD800 crash\n",
         "robustness.unpaired_surrogates", "crashed"},
        {"a hang on one character", "ChangeTextToDevcode on_text=Q hang\n", "robustness.single_characters", "hung"},
        {"ChangePToMcode without task memory", "", "nop.task_memory", "word 0 of the request is still 0", false},
        {"a reverse text of 100 units", "ChangeEdevToTextcode on_device=0x20 text=" + std::string(100, 'X') + "\n",
         "text.round_trip", "100 units", true, "text"},
        {"a size check without a flag", "CheckDeviceKind on_device=0x20 flag=0\n", "kinds.size_check", "flag 0", true,
         "kinds"},
        {"the plug-in's own prefix mark as a qualifier",
         "ChangeTextToEdevcode on_text=D0 edev=0x20,0xDA,0,0,0,0,0,0\n"
         "ChangeTextToDevcode on_text=D0 dev=0x20,0xDA,0,0\n",
         "text.device_codes", "ExtDeviceCode 0xDA", true, "text"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--timeout", "2"};
        if (c.only != nullptr) arguments.insert(arguments.end(), {"--only", c.only});
        const Conform run = small_generator(c.script, arguments, c.nop_code);
        EXPECT_EQ(run.exit_status, 1) << c.fault << "\n" << run.err;
        EXPECT_EQ(run.verdict(c.check), "fail") << c.fault;
        EXPECT_THAT(run.field(c.check, "answer"), HasSubstr(c.answer)) << c.fault;
    }
}

TEST(Conform, ACrashNamesItsInputAndTheCheckGoesOn) {
    const Conform run = small_generator("ChangeTextToEdevcode on_text=\\uD800 crash\n");
    EXPECT_EQ(run.field("robustness.single_characters", "input"), "\\uD800");
    // Exactly one failure among 65535 characters: the crash costs its own input and no other.
    EXPECT_EQ(run.row("robustness.single_characters").at("failed"), 1);
    // Every other character was still checked, by probes that went on after it.
    EXPECT_EQ(run.row("robustness.single_characters").at("checked"), 0xFFFF);
    EXPECT_EQ(run.verdict("robustness.records"), "pass");
}

TEST(Conform, MissingEntryPointsTellWhatThePluginAnswers) {
    const Conform bare = conform(KXCPU_TEST_FAKE_BARE);
    // Missing entry points give exit status 1, a failed check, and not 2: the library did load.
    EXPECT_EQ(bare.exit_status, 1);
    EXPECT_EQ(bare.verdict("exports.ObjectNew"), "pass");
    for (const char* entry : {"ChangeTextToEdevcode", "ChangeTextToDevcode", "ChangeEdevToTextcode", "CheckEDeviceKind",
                              "CheckEDeviceKindDetail", "CheckEDeviceRange", "ReadEDeviceRange",
                              "ChangeEDevListToMonitorSequence", "CheckDeviceKind"}) {
        const std::string check = std::string("exports.") + entry;
        EXPECT_EQ(bare.verdict(check), "fail") << entry;
        EXPECT_THAT(bare.field(check, "note"), HasSubstr("the plug-in answers 0x04000005 from")) << entry;
    }
    // Tested apart from the list because its note differs: for this entry point the note names the
    // code 0x5D400000 and not the error 0x04000005.
    EXPECT_THAT(bare.field("exports.ChangePToMcode", "note"), HasSubstr("0x5D400000"));
    // A check that needs an absent function is skipped rather than failed, and its note names that
    // function. The fault is thus counted once, under exports.
    EXPECT_EQ(bare.verdict("text.round_trip"), "skipped");
    EXPECT_THAT(bare.field("text.round_trip", "note"), HasSubstr("lacks ChangeTextToEdevcode"));

    const Conform refused = conform(KXCPU_TEST_FAKE_NO_OBJECT_NEW);
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_EQ(refused.verdict("exports.ObjectNew"), "fail");
    EXPECT_THAT(refused.field("exports.ObjectNew", "note"), HasSubstr("0x04000004"));
    // Without ObjectNew there is no generator object to open, so the lifecycle check has nothing
    // to work on.
    EXPECT_EQ(refused.verdict("lifecycle.open"), "skipped");
    EXPECT_THAT(refused.field("lifecycle.open", "note"), HasSubstr("lacks ObjectNew"));
}

TEST(Conform, CppExportsAreAWarningOnly) {
    const Conform run = conform(KXCPU_TEST_FAKE_CXX_EXPORT, {}, kSmallGenerator + std::string(kNopCode));
    // A warning leaves the exit status at 0; the tests here that expect 1 have a failed check.
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.verdict("exports.symbols"), "warn");
    EXPECT_THAT(run.field("exports.symbols", "answer"), HasSubstr("_Z"));
}

TEST(Conform, TheCorpusFileAddsDesignationsAsAHostWritesThem) {
    const TemporaryFile corpus("# prefixes are split off, ER addresses rewritten\n"
                               "5\tD0\n"
                               "\n"
                               "CRASH1\n"
                               "ER0\\R0\n"
                               "ER99999\\R0\n"
                               "bad\xFF\n",
                               "corpus.txt");
    const Conform run = small_generator("ChangeTextToEdevcode on_text=CRASH1 crash\n", {"--corpus", corpus.path()});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.verdict("corpus.file"), "warn");
    EXPECT_EQ(run.field("corpus.file", "input"), "--corpus line 6");
    EXPECT_EQ(run.field("corpus.file", "note"), "2 line(s) not used");
    // 5<TAB>D0 reached the generator as D0, a round trip more than without it.
    EXPECT_EQ(run.row("text.round_trip").at("checked"), 2);
    // A crash on a corpus text fails the check it was at; the others go on.
    EXPECT_EQ(run.verdict("text.devcode_agrees"), "fail");
    EXPECT_EQ(run.field("text.devcode_agrees", "input"), "CRASH1");
    EXPECT_THAT(run.field("text.devcode_agrees", "answer"), HasSubstr("crashed"));
    // The same text crashes the generator again when this check converts it, so a single bad
    // designation can fail several rows.
    EXPECT_EQ(run.verdict("kinds.agree"), "fail");
    EXPECT_EQ(run.verdict("robustness.records"), "pass");
}

// A file that is no library fails the load check, in a probe: conform
// itself never loads what it checks. A path that names no file is a usage
// error.
TEST(Conform, ALibraryThatCannotBeLoadedFailsItsLoadCheck) {
    const TemporaryFile not_a_library("just text\n", "libnot.so");
    const Conform run = conform(not_a_library.path());
    EXPECT_EQ(run.exit_status, 1) << run.err;
    EXPECT_EQ(run.verdict("exports.load"), "fail");
    EXPECT_THAT(run.field("exports.load", "answer"), HasSubstr("refused"));
    EXPECT_EQ(run.verdict("text.round_trip"), "skipped");
    EXPECT_THAT(run.field("text.round_trip", "note"), HasSubstr("does not load"));

    const ProcessResult missing = run_kxcpu({"conform", "/nonexistent/libgen.so"});
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_THAT(missing.err, HasSubstr("is not a file"));
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(run_kxcpu({"conform"}).exit_status, 2);
}

// This test is compiled with kxcpu's flags (KX_SANITIZE or the sanitizer in
// CXXFLAGS alike), so it carries the runtime exactly when kxcpu does.
TEST(Conform, SanitizeSaysWhetherTheRuntimeIsThere) {
    const Conform run = conform(KXCPU_TEST_GENERATOR, {"--sanitize"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    if (conform::kSanitizerRuntime) {
        EXPECT_EQ(run.verdict("robustness.sanitizer"), "pass");
    } else {
        EXPECT_EQ(run.verdict("robustness.sanitizer"), "skipped");
        EXPECT_THAT(run.field("robustness.sanitizer", "note"), HasSubstr("unavailable"));
        EXPECT_THAT(run.err, HasSubstr("--sanitize is unavailable"));
    }
}

}  // namespace
}  // namespace kxcli::testing
