/*
 * Runs a program with posix_spawn, its three standard streams tied to files in a temporary
 * directory, and reads the output files once the child has ended. Files instead of pipes mean that
 * a child writing a lot never blocks on a reader. The same environment changes can be made for one
 * child through ChildOptions or for this process through set_environment, whose result later
 * children inherit.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace kx::test {
namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the inherited entries whose names are not in the changes, then appends the changes that
// carry a value. A removed variable is thus one that is dropped and not added again, and a set one
// does not appear beside its old value.
std::vector<std::string> child_environment(const ChildOptions& options) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : options.environment) changed = changed || change.first == name;
        if (!changed) environment.push_back(text);
    }
    for (const auto& [name, value] : options.environment)
        if (value) environment.push_back(name + "=" + *value);
    return environment;
}

// The result points into the strings of texts, so texts must outlive it and stay unmodified; the
// closing null is what posix_spawn takes as the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const ChildOptions& options) {
    const TempDir files;
    const std::string input = files.write("stdin", options.standard_input);
    const std::string output = files.write("stdout", "");
    const std::string errors = files.write("stderr", "");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    // There is no O_CREAT here: the file must exist already, which the write of an empty text
    // above sees to.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_TRUNC, 0);

    std::vector<std::string> argv_text = {program};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointers(argv_text);
    std::vector<std::string> environment_text = child_environment(options);
    std::vector<char*> environment = pointers(environment_text);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    int status = 0;
    // A signal handled in this process can interrupt the wait, which is then started again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    ChildResult result;
    // An exit with 3 gives 3; a child killed by signal 9 gives 128 + 9 = 137.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = read_all(output);
    result.err = read_all(errors);
    return result;
}

void set_environment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

std::string native_path(const std::string& path) { return path; }

}  // namespace kx::test
