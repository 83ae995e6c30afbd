// What the system's loader says when a library cannot be loaded.
#ifndef KXCPU_CLI_LOADER_ERRORS_HPP
#define KXCPU_CLI_LOADER_ERRORS_HPP

#include <new>
#include <string_view>

namespace kxcli {

// A load that failed for want of memory ends the run as any allocation that
// fails does, not as a library that is missing or broken: the platform's own
// "out of memory", or the loader's ENOMEM text.
inline void throw_if_out_of_memory(std::string_view loader_error) {
    if (loader_error == "out of memory" || loader_error.find("Cannot allocate memory") != std::string_view::npos ||
        loader_error.find("cannot allocate") != std::string_view::npos)
        throw std::bad_alloc();
}

}  // namespace kxcli

#endif  // KXCPU_CLI_LOADER_ERRORS_HPP
