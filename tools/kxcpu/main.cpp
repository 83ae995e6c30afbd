#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "exit_status.hpp"
#include "system.hpp"

int main(int argc, char** argv) {
    try {
        std::vector<std::string> arguments = kxcli::system::start(argc, argv);
        std::vector<char*> pointers;
        for (std::string& argument : arguments) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        return kxcli::run(static_cast<int>(arguments.size()), pointers.data());
    } catch (const std::exception&) {
        // Only the command line itself can fail here, for lack of memory.
        std::fputs("kxcpu: out of memory\n", stderr);
        return kxcli::kSetupFailed;
    }
}
