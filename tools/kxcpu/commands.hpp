// The subcommands, each returning the exit status.
#ifndef KXCPU_CLI_COMMANDS_HPP
#define KXCPU_CLI_COMMANDS_HPP

#include "options.hpp"

namespace kxcli {

enum class BatchCommand { Convert, Check, Size, Text, Radix };

int run_batch_command(BatchCommand command, const CommandOptions& options);
int run_info(const CommandOptions& options);
int run_models(const CommandOptions& options);
int run_conform(const CommandOptions& options);
int run_registry(const CommandOptions& options);

}  // namespace kxcli

#endif  // KXCPU_CLI_COMMANDS_HPP
