// Runs the kxcpu binary as a child process, the way a user or a script does.
#ifndef KXCPU_TESTS_CLI_KXCPU_PROCESS_HPP
#define KXCPU_TESTS_CLI_KXCPU_PROCESS_HPP

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kxcli::testing {

struct ProcessResult {
    int exit_status = -1; // 128 + signal when it was killed
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::string standard_input;
    // Changes to the inherited environment: a value sets, nullopt removes.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
};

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
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string directory_;
    std::string path_;
};

}  // namespace kxcli::testing

#endif  // KXCPU_TESTS_CLI_KXCPU_PROCESS_HPP
