#include "kxcpu_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace kxcli::testing {
namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> child_environment(const ProcessOptions& options) {
    std::vector<std::pair<std::string, std::optional<std::string>>> changes = options.environment;
    // A sanitizer report must not pass for "some designation refused" (1).
    const auto with = [](const char* name, const char* option) {
        const char* current = std::getenv(name);
        return std::make_pair(std::string(name),
                              std::optional<std::string>(current != nullptr && *current != '\0'
                                                             ? std::string(current) + ":" + option
                                                             : std::string(option)));
    };
    changes.push_back(with("ASAN_OPTIONS", "exitcode=86"));
    changes.push_back(with("UBSAN_OPTIONS", "exitcode=87"));
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : changes) changed = changed || change.first == name;
        if (!changed) environment.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value) environment.push_back(name + "=" + *value);
    return environment;
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& contents, const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kxcpu-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    path_ = directory_ + "/" + name;
    std::ofstream(path_, std::ios::binary) << contents;
}

TemporaryFile::~TemporaryFile() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

ProcessResult run_kxcpu(const std::vector<std::string>& arguments, const ProcessOptions& options) {
    const TemporaryFile input(options.standard_input, "stdin");
    const TemporaryFile output("", "stdout");
    const TemporaryFile errors("", "stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.path().c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.path().c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.path().c_str(), O_WRONLY | O_TRUNC, 0);

    std::vector<std::string> argv_text = {KXCPU_TEST_BINARY};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argv_text) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment_text = child_environment(options);
    std::vector<char*> environment;
    for (std::string& entry : environment_text) environment.push_back(entry.data());
    environment.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, KXCPU_TEST_BINARY, &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("posix_spawn failed");
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    ProcessResult result;
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = read_all(output.path());
    result.err = read_all(errors.path());
    return result;
}

}  // namespace kxcli::testing
