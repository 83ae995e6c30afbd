/*
 * Hands kxcli::run a null-terminated argv whose pointers reach into the strings of arguments,
 * which must therefore outlive the call unchanged.
 */
#include <string>
#include <vector>

#include "command_line.hpp"
#include "system.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> arguments = kxcli::system::start(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return kxcli::run(static_cast<int>(arguments.size()), pointers.data());
}
