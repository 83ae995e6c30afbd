// A program started as a child process, its standard streams in files, and
// watched with a time limit: what kxcpu conform runs its probes in and what
// the tests run programs with. The operating system's part is in
// child_process_posix.cpp or child_process_win32.cpp, which CMake chooses.
#ifndef KX_CHILD_PROCESS_HPP
#define KX_CHILD_PROCESS_HPP

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kx::process {

struct ChildSpec {
    std::filesystem::path program;
    std::vector<std::string> arguments;  // after the program's name
    // Changes to this process's environment: a value sets, nullopt removes.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    std::filesystem::path standard_input;  // read; empty for the null device
    // Created or truncated.
    std::filesystem::path standard_output;
    std::filesystem::path standard_error;
};

struct ChildEnd {
    bool exited = true;  // false: ended by a signal or an exception, or killed
    int code = 0;        // the exit status, the signal or the exception's code
    // In words: "exit status 3", "signal 11 (Segmentation fault)",
    // "exception 0xC0000005 (access violation)".
    std::string description;
};

class ChildProcess {
public:
    // Throws std::runtime_error when the program cannot be started.
    explicit ChildProcess(const ChildSpec& child);
    // Kills and waits for a child that still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // How it ended, once it has; nullopt while it still runs after limit.
    std::optional<ChildEnd> wait_for(std::chrono::milliseconds limit);
    // Waits as long as it takes.
    ChildEnd wait();
    // Ends it at once and waits for it.
    ChildEnd kill();

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace kx::process

#endif  // KX_CHILD_PROCESS_HPP
