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

#include "child_process/child_process.hpp"

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace kx::process {
namespace {

// Translates a waitpid status. A child that exits with 3 gives exited true and code 3; one ended
// by SIGKILL gives exited false and code 9.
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

// Copies this process's entries except those whose name is to change, then adds the changes that
// have a value. A name mapped to nullopt is left out by the first loop and not added again, which
// removes it.
std::vector<std::string> environment_with(const ChildSpec& child) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const std::string_view name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : child.environment) changed = changed || change.first == name;
        if (!changed) entries.emplace_back(text);
    }
    for (const auto& [name, value] : child.environment)
        if (value) entries.push_back(name + "=" + *value);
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

}  // namespace

struct ChildProcess::Handle {
    pid_t pid = -1;
    // Set once the child has been waited for. From then on the system may give pid to another
    // process, so each method checks this before it waits or signals.
    std::optional<ChildEnd> end;
};

ChildProcess::ChildProcess(const ChildSpec& child) : handle_(std::make_unique<Handle>()) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string input = child.standard_input.empty() ? "/dev/null" : child.standard_input.string();
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, child.standard_output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, child.standard_error.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // By convention the first argument is the program's own name.
    std::vector<std::string> argument_texts = {child.program.string()};
    argument_texts.insert(argument_texts.end(), child.arguments.begin(), child.arguments.end());
    std::vector<std::string> environment_texts = environment_with(child);
    std::vector<char*> arguments = pointers_to(argument_texts);
    std::vector<char*> environment = pointers_to(environment_texts);
    // Takes the path as it is, without a search in PATH, and returns the error number itself
    // instead of setting errno.
    const int error = posix_spawn(&handle_->pid, child.program.c_str(), &actions, nullptr, arguments.data(),
                                  environment.data());
    // Done before the error is examined, so the actions are released on the throwing path as well.
    posix_spawn_file_actions_destroy(&actions);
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
        int status = 0;
        // WNOHANG makes waitpid answer 0 at once while the child still runs.
        const pid_t done = waitpid(handle_->pid, &status, WNOHANG);
        if (done == handle_->pid) {
            handle_->end = end_of(status);
            return handle_->end;
        }
        // EINTR only means that a signal interrupted the call. Any other error means the child's
        // status cannot be had, so an end is recorded to stop later calls from trying again.
        if (done < 0 && errno != EINTR) {
            handle_->end = ChildEnd{false, 0, std::string("lost: ") + std::strerror(errno)};
            return handle_->end;
        }
        // Tested after waitpid, so a limit of zero still looks once.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

ChildEnd ChildProcess::wait() {
    if (handle_->end) return *handle_->end;
    int status = 0;
    while (waitpid(handle_->pid, &status, 0) < 0) {
        if (errno != EINTR) {
            handle_->end = ChildEnd{false, 0, std::string("lost: ") + std::strerror(errno)};
            return *handle_->end;
        }
    }
    handle_->end = end_of(status);
    return *handle_->end;
}

ChildEnd ChildProcess::kill() {
    if (handle_->end) return *handle_->end;
    ::kill(handle_->pid, SIGKILL);
    // Collects the killed child so that no zombie remains. If it had already ended by itself, the
    // signal changes nothing and its real end is reported.
    return wait();
}

}  // namespace kx::process
