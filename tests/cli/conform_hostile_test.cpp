// kxcpu conform against a library that tries to fool it or take it down:
// examples/minimal_generator with one hostile act each (hostile_generator.c).
// Every run ends within its limits with a failure that names the cause, and
// leaves no probe and no temporary folder behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "child_process/child_process.hpp"
#include "kxcpu_process.hpp"
#include "support/temp_dir.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace kxcli::testing {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

// A folder for the run's temporary files, to see that none stays.
struct HostileRun {
    int exit_status = -1;
    std::string err;
    std::vector<json> rows;
    std::size_t left_behind = 0;

    const json* row(const std::string& check) const {
        for (const json& r : rows)
            if (r.at("check") == check) return &r;
        return nullptr;
    }
};

std::vector<std::pair<std::string, std::optional<std::string>>> hostile_environment(
    const std::string& mode, const std::filesystem::path& temporary, const std::string& pid_file = "") {
    const std::string folder = kx::test::native_path(temporary.string());
    return {{"KXCPU_HOSTILE", mode},   {"KXCPU_HOSTILE_PID_FILE", pid_file}, {"TMPDIR", folder},
            {"TMP", folder},           {"TEMP", folder}};
}

std::size_t entries_in(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

HostileRun conform_hostile(const std::string& mode, std::vector<std::string> arguments) {
    const kx::test::TempDir temporary;
    std::vector<std::string> command = {"conform", KXCPU_TEST_HOSTILE_GENERATOR, "--json"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProcessOptions options;
    options.environment = hostile_environment(mode, temporary.path());
    const ProcessResult run = run_kxcpu(command, options);
    HostileRun result;
    result.exit_status = run.exit_status;
    result.err = run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) result.rows.push_back(json::parse(line));
    result.left_behind = entries_in(temporary.path());
    return result;
}

// Still running: neither gone nor (POSIX) a zombie waiting for its new parent.
bool running(long pid) {
#ifdef _WIN32
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return false;
    const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return alive;
#else
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t state = text.rfind(") ");
    return state != std::string::npos && text.compare(state + 2, 1, "Z") != 0;
#endif
}

long pid_in(const std::filesystem::path& file) {
    std::ifstream in(file);
    long pid = 0;
    in >> pid;
    return pid;
}

// Windows's loader catches a fault in load-time code and refuses the
// library; elsewhere the probe dies of it.
#ifdef _WIN32
constexpr const char* kLoadCrash = "refused: cannot load";
#else
constexpr const char* kLoadCrash = "crashed";
#endif

TEST(ConformHostile, EachHostileLibraryFailsWithItsCause) {
    const struct {
        const char* mode;
        std::vector<std::string> arguments;
        const char* check;
        const char* answer;  // a part of the row's answer
    } cases[] = {
        {"load-exit", {}, "exports.load", "exit status 0"},
        {"load-abort", {}, "exports.load", "crashed"},
        {"load-crash", {}, "exports.load", kLoadCrash},
        {"load-hang", {"--timeout", "1"}, "exports.load", "hung"},
        // A byte on standard output every 100 ms is no answer.
        {"trickle", {"--timeout", "1", "--only", "lifecycle"}, "lifecycle.several_objects", "hung in ChangeTextToEdevcode"},
        // The old end line on standard output and on every descriptor.
        {"fake-end", {"--only", "kinds"}, "kinds.agree", "crashed in CheckEDeviceKindDetail"},
        {"flood", {"--only", "lifecycle"}, "lifecycle.open", "wrote more than 16 MiB to its standard output"},
        // Ended before a look at its output: looked at once more at the end.
        {"flood-end", {"--only", "lifecycle"}, "lifecycle.open", "wrote more than 16 MiB to its standard output"},
        {"delete-abort", {"--only", "lifecycle"}, "lifecycle.object_new", "in ObjectDelete"},
        {"slow", {"--only", "speed", "--deadline", "3"}, "speed.ChangeTextToEdevcode", "ns per call (median)"},
        {"huge-bound", {"--only", "ranges"}, "ranges.agree", "CheckEDeviceRange 0x00000000, flag 1"},
    };
    for (const auto& c : cases) {
        const HostileRun run = conform_hostile(c.mode, c.arguments);
        EXPECT_EQ(run.exit_status, 1) << c.mode << "\n" << run.err;
        EXPECT_EQ(run.left_behind, 0u) << c.mode;
        const json* row = run.row(c.check);
        ASSERT_NE(row, nullptr) << c.mode;
        EXPECT_EQ(row->value("verdict", ""), "fail") << c.mode;
        EXPECT_THAT(row->value("answer", ""), HasSubstr(c.answer)) << c.mode;
    }
}

TEST(ConformHostile, TheDeadlineEndsTheRunAndSaysWhatWasNotChecked) {
    const HostileRun run = conform_hostile("slow", {"--deadline", "2"});
    EXPECT_EQ(run.exit_status, 1);
    bool stopped = false;
    for (const json& row : run.rows)
        stopped = stopped || row.value("answer", "").find("passed its deadline of 2 s") != std::string::npos;
    EXPECT_TRUE(stopped);
    ASSERT_NE(run.row("robustness.records"), nullptr);
    EXPECT_THAT(run.row("robustness.records")->value("note", ""), HasSubstr("deadline"));
}

TEST(ConformHostile, WritingToStandardOutputIsAWarning) {
    const HostileRun run = conform_hostile("note", {"--only", "lifecycle"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    ASSERT_NE(run.row("outputs.standard_output"), nullptr);
    EXPECT_EQ(run.row("outputs.standard_output")->value("verdict", ""), "warn");
    EXPECT_THAT(run.row("outputs.standard_output")->value("answer", ""), HasSubstr("opened"));
}

// The example's D renamed E, with a range check that passes every D: the
// corpus texts reach the range checks.
TEST(ConformHostile, CorpusTextsReachTheRangeChecks) {
    const TemporaryFile corpus("E99\nE100\nE5\n", "corpus.txt");
    const HostileRun run =
        conform_hostile("range-e", {"--device-points", "D=100", "--corpus", corpus.path(), "--only", "ranges"});
    EXPECT_EQ(run.exit_status, 1) << run.err;
    ASSERT_NE(run.row("ranges.agree"), nullptr);
    EXPECT_EQ(run.row("ranges.agree")->value("verdict", ""), "fail");
    EXPECT_EQ(run.row("ranges.agree")->value("input", ""), "E100");
}

// What the library starts dies with its probe, when conform ends by itself
// and when it is told to end.
TEST(ConformHostile, NoProcessOutlivesConform) {
    const kx::test::TempDir files;
    {
        const kx::test::TempDir temporary;
        const std::string pid_file = (files.path() / "ended.pid").string();
        ProcessOptions options;
        options.environment = hostile_environment("fork-hang", temporary.path(), kx::test::native_path(pid_file));
        const ProcessResult run = run_kxcpu({"conform", KXCPU_TEST_HOSTILE_GENERATOR, "--timeout", "1", "--only", "lifecycle"},
                                            options);
        EXPECT_EQ(run.exit_status, 1) << run.err;
        EXPECT_THAT(run.out, HasSubstr("hung in ChangeTextToEdevcode"));
        EXPECT_NE(pid_in(pid_file), 0);
        EXPECT_FALSE(running(pid_in(pid_file)));
        EXPECT_EQ(entries_in(temporary.path()), 0u);
    }
    const kx::test::TempDir temporary;
    const std::string pid_file = (files.path() / "terminated.pid").string();
    kx::process::ChildSpec child{kx::test::native_path(KXCPU_TEST_BINARY),
                                 {"conform", KXCPU_TEST_HOSTILE_GENERATOR, "--timeout", "60"},
                                 hostile_environment("fork-hang", temporary.path(), kx::test::native_path(pid_file)),
                                 {},
                                 files.path() / "out",
                                 files.path() / "err",
                                 std::nullopt,
                                 false};
    kx::process::ChildProcess conform(child);
    for (int i = 0; i < 1000 && pid_in(pid_file) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(running(pid_in(pid_file)));
    conform.terminate();
    const std::optional<kx::process::ChildEnd> end = conform.wait_for(std::chrono::seconds(10));
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(end->exited);
#ifndef _WIN32
    EXPECT_EQ(end->code, SIGTERM);  // as the request would have ended it
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(entries_in(temporary.path()), 0u);
#endif
    EXPECT_FALSE(running(pid_in(pid_file)));
}

}  // namespace
}  // namespace kxcli::testing
