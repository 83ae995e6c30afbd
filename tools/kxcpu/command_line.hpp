// kxcpu's command line: subcommands, their options and help, and the exit
// status of the whole run.
#ifndef KXCPU_CLI_COMMAND_LINE_HPP
#define KXCPU_CLI_COMMAND_LINE_HPP

#include <cstdint>
#include <optional>
#include <string_view>

namespace kxcli {

// 0x and hex digits, or decimal digits; nullopt when not a 32-bit value.
std::optional<std::uint32_t> parse_cpu_type(std::string_view text) noexcept;

// Parses the command line and runs the command. Help and --version give 0;
// usage and setup errors print a message to standard error and give 2.
int run(int argc, const char* const* argv);

}  // namespace kxcli

#endif  // KXCPU_CLI_COMMAND_LINE_HPP
