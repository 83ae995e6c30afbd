// A child process that runs a program with its output in files, watched with
// a time limit. The operating system's part is in child_process_<os>.cpp,
// which CMake chooses.
#ifndef KXCPU_CONFORM_CHILD_PROCESS_HPP
#define KXCPU_CONFORM_CHILD_PROCESS_HPP

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kxcli::conform {

struct ChildSpec {
    std::filesystem::path program;
    std::vector<std::string> arguments; // after the program's name
    // Set in the child on top of this process's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // Created or truncated; standard input is empty.
    std::filesystem::path standard_output;
    std::filesystem::path standard_error;
};

struct ChildEnd {
    bool exited = true; // false: ended by a signal, or killed
    int code = 0;       // the exit status, or the signal
    // In words: "exit status 3", "signal 11 (Segmentation fault)".
    std::string description;
};

class ChildProcess {
public:
    // Throws std::runtime_error when the program cannot be started.
    explicit ChildProcess(const ChildSpec& spec);
    // Kills and waits for a child that still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // How it ended, once it has; nullopt while it still runs after limit.
    std::optional<ChildEnd> wait_for(std::chrono::milliseconds limit);
    // Ends it at once and waits for it.
    ChildEnd kill();

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_CHILD_PROCESS_HPP
