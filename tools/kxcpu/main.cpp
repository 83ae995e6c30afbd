#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "exit_status.hpp"
#include "system/system.hpp"

namespace {

constexpr const char* kOutOfMemory = "kxcpu: out of memory\n";

// Memory can run out before main: CLI11 builds its validators while the
// program is initialised, where no try reaches, and a throw there ends in
// std::terminate. This handler, installed before those initialisers run,
// gives running out of memory kxcpu's message and status there too.
[[noreturn]] void on_terminate() noexcept {
    try {
        if (const std::exception_ptr thrown = std::current_exception()) std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        std::fputs(kOutOfMemory, stderr);
        std::_Exit(kxcli::kSetupFailed);
    } catch (...) {
    }
    std::abort();
}

struct TerminateHandler {
    TerminateHandler() noexcept { std::set_terminate(on_terminate); }
};
[[gnu::init_priority(101)]] const TerminateHandler terminate_handler;

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::string> arguments = kxcli::system::start(argc, argv);
        std::vector<char*> pointers;
        for (std::string& argument : arguments) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        return kxcli::run(static_cast<int>(arguments.size()), pointers.data());
    } catch (const std::exception&) {
        // Only the copy of the command line can fail here, for lack of memory.
        std::fputs(kOutOfMemory, stderr);
        return kxcli::kSetupFailed;
    }
}
