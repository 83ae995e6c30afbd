/*
 * Starts the binary named by KXCPU_TEST_BINARY with a copy of the caller's options that gives
 * sanitizer failures exit codes of their own, and creates the files that tests pass to it.
 */
#include "kxcpu_process.hpp"

#include <cstdlib>

namespace kxcli::testing {
namespace {

ProcessOptions child_options(const ProcessOptions& options) {
    ProcessOptions child = options;
    // A sanitizer report must not pass for "some designation refused" (1).
    const auto with = [](const char* name, const char* option) {
        // Options already set for the test process are kept and extended: "a=1" becomes
        // "a=1:exitcode=86". An empty value counts as unset, which avoids a leading colon.
        const char* current = std::getenv(name);
        return std::make_pair(std::string(name),
                              std::optional<std::string>(current != nullptr && *current != '\0'
                                                             ? std::string(current) + ":" + option
                                                             : std::string(option)));
    };
    child.environment.push_back(with("ASAN_OPTIONS", "exitcode=86"));
    child.environment.push_back(with("UBSAN_OPTIONS", "exitcode=87"));
    return child;
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& contents, const std::string& name)
    : path_(directory_.write(name, contents)) {}

ProcessResult run_kxcpu(const std::vector<std::string>& arguments, const ProcessOptions& options) {
    return kx::test::run_child(KXCPU_TEST_BINARY, arguments, child_options(options));
}

}  // namespace kxcli::testing
