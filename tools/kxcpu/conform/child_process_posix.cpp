// Child processes on POSIX systems: posix_spawn, waitpid, kill.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "conform/child_process.hpp"

// POSIX leaves it to the program to declare this variable, and it has to stand outside the
// namespaces to name the C library's own.
extern char** environ;

namespace kxcli::conform {
namespace {

// Takes the raw status word of waitpid. An exit with 3 gives code 3 and "exit status 3"; a death
// by SIGKILL clears exited and gives code 9, the signal's number.
ChildEnd end_of(int status) {
    ChildEnd end;
    if (WIFEXITED(status)) {
        end.code = WEXITSTATUS(status);
        end.description = "exit status " + std::to_string(end.code);
    } else {
        end.exited = false;
        end.code = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        end.description = "signal " + std::to_string(end.code) + " (" + strsignal(end.code) + ")";
    }
    return end;
}

// Inherited entries whose name is in changes are dropped before the changes are appended, so the
// child does not see an old value beside the new one.
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const std::string_view name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : changes) changed = changed || change.first == name;
        if (!changed) entries.emplace_back(text);
    }
    for (const auto& [name, value] : changes) entries.push_back(name + "=" + value);
    return entries;
}

// The pointers lead into the strings of texts, which must stay alive and unaltered while they are
// used. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

struct ChildProcess::Handle {
    pid_t pid = -1;
    // Empty until the child has been reaped. Once it is set, pid must not be waited for or
    // signalled again, as the system may give the number to another process.
    std::optional<ChildEnd> end;
};

ChildProcess::ChildProcess(const ChildSpec& spec) : handle_(std::make_unique<Handle>()) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its standard input meets the end of file at once instead of waiting on
    // the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, spec.standard_output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, spec.standard_error.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argument_texts = {spec.program.string()};
    argument_texts.insert(argument_texts.end(), spec.arguments.begin(), spec.arguments.end());
    std::vector<std::string> environment_texts = environment_with(spec.environment);
    std::vector<char*> arguments = pointers_to(argument_texts);
    std::vector<char*> environment = pointers_to(environment_texts);
    const int error = posix_spawn(&handle_->pid, spec.program.c_str(), &actions, nullptr, arguments.data(),
                                  environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number and does not set errno. Throwing here means the
    // destructor never runs, so no signal is sent for a child that was not started.
    if (error != 0)
        throw std::runtime_error("cannot start " + spec.program.string() + ": " + std::strerror(error));
}

ChildProcess::~ChildProcess() {
    if (!handle_->end) kill();
}

std::optional<ChildEnd> ChildProcess::wait_for(std::chrono::milliseconds limit) {
    if (handle_->end) return handle_->end;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(handle_->pid, &status, WNOHANG);
        if (done == handle_->pid) {
            handle_->end = end_of(status);
            return handle_->end;
        }
        if (done < 0 && errno != EINTR) {
            handle_->end = ChildEnd{false, 0, std::string("lost: ") + std::strerror(errno)};
            return handle_->end;
        }
        // Tested after waitpid, so a limit of zero still polls once. On nullopt the child is left
        // running, and the caller may wait again or call kill().
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

ChildEnd ChildProcess::kill() {
    if (handle_->end) return *handle_->end;
    ::kill(handle_->pid, SIGKILL);
    int status = 0;
    // Reaps the child, trying again when a signal interrupts the wait. A child that ended before
    // SIGKILL arrived is reported with its own exit status.
    while (waitpid(handle_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    handle_->end = end_of(status);
    return *handle_->end;
}

}  // namespace kxcli::conform
