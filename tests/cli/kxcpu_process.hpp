// Runs the kxcpu binary as a child process, the way a user or a script does.
#ifndef KXCPU_TESTS_CLI_KXCPU_PROCESS_HPP
#define KXCPU_TESTS_CLI_KXCPU_PROCESS_HPP

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace kxcli::testing {

using ProcessResult = kx::test::ChildResult;
using ProcessOptions = kx::test::ChildOptions;

inline ProcessOptions with_input(std::string text) {
    ProcessOptions options;
    options.standard_input = std::move(text);
    return options;
}
inline ProcessOptions with_environment(std::string name, std::string value) {
    ProcessOptions options;
    options.environment.emplace_back(std::move(name), std::move(value));
    return options;
}

ProcessResult run_kxcpu(const std::vector<std::string>& arguments, const ProcessOptions& options = {});

// A file in a fresh temporary directory, removed with the object.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& contents, const std::string& name = "file");
    const std::string& path() const { return path_; }

private:
    kx::test::TempDir directory_;
    std::string path_;
};

}  // namespace kxcli::testing

#endif  // KXCPU_TESTS_CLI_KXCPU_PROCESS_HPP
