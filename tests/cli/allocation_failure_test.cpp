// kxcpu in this test's own process, with every allocation of a run failing in
// turn (the replaced operator new reaches the plug-in, libkxplatform and the
// reference generator too): each run must end with a clean answer, never a
// crash or a leak. A run either gives the output of a run with memory to
// spare, or rows refused for lack of memory, or exit status 2 with one
// message that says memory ran out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "support/captured_output.hpp"
#include "support/replaced_new.hpp"
#include "support/temp_dir.hpp"

namespace kxcli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct KxcpuRun {
    int status = -1;
    kx::test::Written written;
    long leaked = 0;  // blocks the run left allocated
};

KxcpuRun run_kxcpu(const std::vector<std::string>& arguments, long failing_allocation, bool& failed) {
    std::vector<const char*> argv = {"kxcpu"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    KxcpuRun run;
    kx::test::CapturedOutput capture;
    const long live = kx::test::live_blocks();
    {
        const kx::test::FailAllocation failure(failing_allocation);
        run.status = kxcli::run(static_cast<int>(argv.size() - 1), argv.data());
        failed = failure.happened();
    }
    run.leaked = kx::test::live_blocks() - live;
    run.written = capture.finish();
    return run;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A JSON row of a run that ran short of memory: the row of the run with
// memory to spare, or the same line refused for lack of memory.
bool row_as_expected(const std::string& line, const std::string& reference) {
    if (line == reference) return true;
    const nlohmann::json row = nlohmann::json::parse(line, nullptr, false);
    if (row.is_discarded() || !row.contains("meaning")) return false;
    const nlohmann::json expected = nlohmann::json::parse(reference);
    return row.at("input") == expected.at("input") && row.at("meaning").is_string() &&
           row.at("meaning").get<std::string>().find("memory") != std::string::npos;
}

void expect_clean_run(const KxcpuRun& run, const KxcpuRun& reference, bool rows_in_json) {
    SCOPED_TRACE("standard output:\n" + run.written.out + "standard error:\n" + run.written.err);
    switch (run.status) {
    case 0:
    case 1: {
        EXPECT_LE(reference.status, run.status);
        EXPECT_EQ(run.written.err, "");
        if (run.written.out == reference.written.out) break;
        EXPECT_EQ(run.status, 1) << "every line converted, yet the output differs";
        const std::vector<std::string> lines = lines_of(run.written.out);
        const std::vector<std::string> expected = lines_of(reference.written.out);
        ASSERT_EQ(lines.size(), expected.size());
        if (rows_in_json) {
            for (std::size_t i = 0; i < lines.size(); ++i)
                EXPECT_TRUE(row_as_expected(lines[i], expected[i])) << lines[i];
        } else {
            // A table aligns its columns anew: a refused row is enough.
            EXPECT_THAT(run.written.out, HasSubstr("memory"));
        }
        break;
    }
    case 2:
        EXPECT_THAT(run.written.err, StartsWith("kxcpu: "));
        EXPECT_THAT(run.written.err, HasSubstr("memory"));
        EXPECT_EQ(lines_of(run.written.err).size(), 1u);
        break;
    default: ADD_FAILURE() << "exit status " << run.status;
    }
}

class KxcpuAllocationFailure : public ::testing::Test {
protected:
    // The set-up every run shares: this build's plug-in and registry.
    std::vector<std::string> with_setup(std::vector<std::string> arguments) const {
        arguments.insert(arguments.end(), {"--plugin", KXCPU_TEST_PLUGIN, "--registry", KXCPU_TEST_REGISTRY});
        return arguments;
    }

    // Runs the command once with memory to spare, then with allocation 0, 1,
    // ... failing until a run reaches none.
    void each_allocation_fails(const std::vector<std::string>& arguments, bool rows_in_json) {
        bool failed = false;
        const KxcpuRun reference = run_kxcpu(arguments, -1, failed);
        ASSERT_LE(reference.status, 1) << reference.written.err;
        run_kxcpu(arguments, -1, failed);  // what is made once per process is made now
        for (long n = 0;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
            const KxcpuRun run = run_kxcpu(arguments, n, failed);
            expect_clean_run(run, reference, rows_in_json);
            EXPECT_EQ(run.leaked, 0) << "blocks leaked";
            if (!failed || HasFailure()) return;
        }
    }

    const kx::test::TempDir directory_;
};

TEST_F(KxcpuAllocationFailure, ConvertABatch) {
    const std::string list = directory_.write("list.txt", "M0\nER2\\R5\n#D1\n3\tD100\n");
    each_allocation_fails(with_setup({"convert", "--json", "D100", "U3E0\\G10", "-i", list}), true);
}

TEST_F(KxcpuAllocationFailure, CheckATable) {
    each_allocation_fails(with_setup({"check", "D100", "J1\\W10", "X1F"}), false);
}

TEST_F(KxcpuAllocationFailure, Info) {
    each_allocation_fails(with_setup({"info", "--json"}), false);
}

}  // namespace
}  // namespace kxcli
