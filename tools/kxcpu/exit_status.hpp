// Exit status of kxcpu and the error that ends a run before any conversion.
#ifndef KXCPU_CLI_EXIT_STATUS_HPP
#define KXCPU_CLI_EXIT_STATUS_HPP

#include <stdexcept>
#include <string>

namespace kxcli {

enum ExitStatus : int {
    kAllConverted = 0, // every designation converted; conform: no check failed
    kSomeRefused = 1,  // at least one designation or input line was refused; conform: a check failed
    kSetupFailed = 2,  // usage error, or the plug-in, registry or generator is missing (conform: the
                       // library cannot be loaded)
};

// A usage or setup problem: the run stops with kSetupFailed and the message,
// which says what was looked for and how to fix it.
class SetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command line that asks for something impossible: a SetupError whose
// message is followed by where the command's options are explained.
class UsageError : public SetupError {
public:
    using SetupError::SetupError;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_EXIT_STATUS_HPP
