// Child processes on POSIX systems: posix_spawn into a process group of the
// child's own, waitid, kill of the whole group.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "child_process/child_process.hpp"
#include "child_process/parent_death.hpp"

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace kx::process {
namespace {

// Where the child finds its channel.
constexpr int kChannelDescriptor = 3;
// The channel's variable also names the parent, so that a child whose parent
// died before it could ask to follow it ends at once.
constexpr const char* kParentVariable = "KX_CHILD_PARENT";

ChildEnd end_of(const siginfo_t& info) {
    ChildEnd end;
    if (info.si_code == CLD_EXITED) {
        end.code = info.si_status;
        end.description = "exit status " + std::to_string(end.code);
    } else {
        end.exited = false;
        end.code = info.si_status;
        end.description = "signal " + std::to_string(end.code) + " (" + strsignal(end.code) + ")";
    }
    return end;
}

std::vector<std::string> environment_with(const ChildSpec& child,
                                          const std::vector<std::pair<std::string, std::string>>& added) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const std::string_view name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : child.environment) changed = changed || change.first == name;
        for (const auto& change : added) changed = changed || change.first == name;
        if (!changed) entries.emplace_back(text);
    }
    for (const auto& [name, value] : child.environment)
        if (value) entries.push_back(name + "=" + *value);
    for (const auto& [name, value] : added) entries.push_back(name + "=" + value);
    return entries;
}

// Builds the null-terminated array posix_spawn expects. The pointers lead into texts, which must
// stay alive and unchanged while they are used.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~Descriptor() { reset(); }
    int get() const noexcept { return fd_; }
    void reset(int fd = -1) noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// A pipe whose ends this process does not pass on to other children, above
// the descriptors a child is given (a dup2 onto itself would keep the
// close-on-exec flag).
std::pair<Descriptor, Descriptor> make_pipe() {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    Descriptor read_end(::fcntl(ends[0], F_DUPFD_CLOEXEC, 10));
    Descriptor write_end(::fcntl(ends[1], F_DUPFD_CLOEXEC, 10));
    ::close(ends[0]);
    ::close(ends[1]);
    if (read_end.get() < 0 || write_end.get() < 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    return {std::move(read_end), std::move(write_end)};
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw std::runtime_error(std::string("cannot fill a pipe: ") + std::strerror(errno));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The spawn's file actions, destroyed with it.
struct FileActions {
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    posix_spawn_file_actions_t actions;
};

struct SpawnAttributes {
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
    posix_spawnattr_t attributes;
};

}  // namespace

struct ChildProcess::Handle {
    pid_t pid = -1;
    std::optional<ChildEnd> end;
    Descriptor channel;
};

ChildProcess::ChildProcess(const ChildSpec& child) : handle_(std::make_unique<Handle>()) {
    FileActions files;
    posix_spawn_file_actions_t* actions = &files.actions;
    Descriptor input_end;
    if (child.input_bytes) {
        auto [read_end, write_end] = make_pipe();
        // The pipe holds a few KiB at least: the bytes are a token or two.
        write_all(write_end.get(), *child.input_bytes);
        input_end = std::move(read_end);
        posix_spawn_file_actions_adddup2(actions, input_end.get(), STDIN_FILENO);
    } else {
        const std::string input = child.standard_input.empty() ? "/dev/null" : child.standard_input.string();
        posix_spawn_file_actions_addopen(actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, child.standard_output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(actions, STDERR_FILENO, child.standard_error.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::pair<std::string, std::string>> added;
    Descriptor channel_end;
    if (child.channel) {
        auto [read_end, write_end] = make_pipe();
        handle_->channel = std::move(read_end);
        ::fcntl(handle_->channel.get(), F_SETFL, O_NONBLOCK);
        channel_end = std::move(write_end);
        posix_spawn_file_actions_adddup2(actions, channel_end.get(), kChannelDescriptor);
        added = {{kChannelVariable, std::to_string(kChannelDescriptor)},
                 {kParentVariable, std::to_string(::getpid())}};
    }
    SpawnAttributes spawn;
    posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&spawn.attributes, 0);
    std::vector<std::string> argument_texts = {child.program.string()};
    argument_texts.insert(argument_texts.end(), child.arguments.begin(), child.arguments.end());
    std::vector<std::string> environment_texts = environment_with(child, added);
    std::vector<char*> arguments = pointers_to(argument_texts);
    std::vector<char*> environment = pointers_to(environment_texts);
    const int error = posix_spawn(&handle_->pid, child.program.c_str(), actions, &spawn.attributes,
                                  arguments.data(), environment.data());
    if (error != 0)
        throw std::runtime_error("cannot start " + child.program.string() + ": " + std::strerror(error));
}

ChildProcess::~ChildProcess() {
    if (!handle_->end) kill();
}

std::optional<ChildEnd> ChildProcess::wait_for(std::chrono::milliseconds limit) {
    if (handle_->end) return handle_->end;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Seen without being reaped, so that the group is still the child's
        // when what it left behind is killed.
        siginfo_t info{};
        const int waited = ::waitid(P_PID, static_cast<id_t>(handle_->pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (waited == 0 && info.si_pid == handle_->pid) {
            ::kill(-handle_->pid, SIGKILL);
            ::waitid(P_PID, static_cast<id_t>(handle_->pid), &info, WEXITED);
            handle_->end = end_of(info);
            return handle_->end;
        }
        if (waited < 0 && errno != EINTR) {
            handle_->end = ChildEnd{false, 0, std::string("lost: ") + std::strerror(errno)};
            return handle_->end;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

ChildEnd ChildProcess::wait() {
    while (!handle_->end) wait_for(std::chrono::hours(24));
    return *handle_->end;
}

ChildEnd ChildProcess::kill() {
    if (handle_->end) return *handle_->end;
    ::kill(-handle_->pid, SIGKILL);
    return wait();
}

void ChildProcess::terminate() {
    if (!handle_->end) ::kill(handle_->pid, SIGTERM);
}

std::string ChildProcess::read_channel(std::chrono::milliseconds limit) {
    std::string bytes;
    if (handle_->channel.get() < 0) return bytes;
    pollfd ready{handle_->channel.get(), POLLIN, 0};
    ::poll(&ready, 1, static_cast<int>(std::min<long long>(limit.count(), 1 << 30)));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(handle_->channel.get(), buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
            if (bytes.size() >= (1u << 20)) return bytes;  // the rest on the next call
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return bytes;
    }
}

std::unique_ptr<ParentChannel> ParentChannel::take() {
    const char* channel = std::getenv(kChannelVariable);
    const char* parent = std::getenv(kParentVariable);
    if (channel == nullptr || parent == nullptr) return nullptr;
    const int fd = std::atoi(channel);
    const pid_t parent_pid = static_cast<pid_t>(std::atol(parent));
    ::unsetenv(kChannelVariable);
    ::unsetenv(kParentVariable);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    follow_parent(parent_pid);
    return std::unique_ptr<ParentChannel>(new ParentChannel(fd));
}

ParentChannel::~ParentChannel() { ::close(static_cast<int>(descriptor_)); }

bool ParentChannel::write(std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(descriptor_), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace kx::process
