// Runs a program as a child process, the way a user or a script does: with
// arguments, text on its standard input and changes to the environment, and
// answers its exit status and what it wrote. child_process_posix.cpp and
// child_process_win32.cpp implement it.
#ifndef KX_TESTS_SUPPORT_CHILD_PROCESS_HPP
#define KX_TESTS_SUPPORT_CHILD_PROCESS_HPP

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kx::test {

struct ChildResult {
    int exit_status = -1;  // 128 + signal when it was killed
    std::string out;
    std::string err;
};

struct ChildOptions {
    std::string standard_input;
    // Changes to the inherited environment: a value sets, nullopt removes.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
};

// Throws std::runtime_error when the program cannot be started.
ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const ChildOptions& options = {});

// Sets (a value) or removes (nullopt) a variable of this process's environment.
void set_environment(const std::string& name, const std::optional<std::string>& value);

// A path as the programs under test name it: on Windows with backslashes, an
// absolute POSIX path of a build run under Wine on drive Z:; elsewhere as it is.
std::string native_path(const std::string& path);

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_CHILD_PROCESS_HPP
