// A program started as a child process, its standard streams in files, and
// watched with a time limit: what kxcpu conform runs its probes in and what
// the tests run programs with. The operating system's part is in
// child_process_posix.cpp or child_process_win32.cpp, which CMake chooses.
//
// The child and whatever it starts in turn end together: they are one
// process group (POSIX) or one job that is killed when its last handle
// closes (Windows), and killing the child kills all of them.
#ifndef KX_CHILD_PROCESS_HPP
#define KX_CHILD_PROCESS_HPP

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    // When set, the child's standard input is a pipe holding these bytes and
    // then its end (standard_input is not used).
    std::optional<std::string> input_bytes;
    // A channel of its own from the child to this process, apart from the
    // standard streams (a pipe; on Windows a temporary file read as it
    // grows): the child takes it with ParentChannel::take().
    bool channel = false;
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
    // Ends it, and whatever it started, at once and waits for it.
    ChildEnd kill();
    // Asks it to end as a user would (SIGTERM; on Windows, as kill).
    void terminate();

    // What the child wrote on its channel since the last call, waiting up to
    // limit for the first bytes; empty when nothing came.
    std::string read_channel(std::chrono::milliseconds limit = std::chrono::milliseconds(0));

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

// The child's side of the channel.
class ParentChannel {
public:
    // The channel the starting process made for this one, or null when there
    // is none. Taken out of the environment, so that a library loaded later
    // does not learn of it; the process is also made to end with its parent
    // where the system allows it.
    static std::unique_ptr<ParentChannel> take();
    ~ParentChannel();
    ParentChannel(const ParentChannel&) = delete;
    ParentChannel& operator=(const ParentChannel&) = delete;

    // All of it, or false.
    bool write(std::string_view bytes) noexcept;

private:
    explicit ParentChannel(std::intptr_t descriptor) noexcept : descriptor_(descriptor) {}
    std::intptr_t descriptor_;
};

// The environment variable that names the channel to the child.
inline constexpr const char* kChannelVariable = "KX_CHILD_CHANNEL";

}  // namespace kx::process

#endif  // KX_CHILD_PROCESS_HPP
