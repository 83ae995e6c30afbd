// The versions kxcpu runs with: its own (the headers it was built with), the
// libkxplatform it runs with, and those the plug-in and code generator
// library files carry, read from the files (they export nothing to ask).
#ifndef KXCPU_CLI_VERSIONS_HPP
#define KXCPU_CLI_VERSIONS_HPP

#include <string>

#include "setup/registry_report.hpp"

namespace kxcli {

// The version a library file carries ("0.2.0"), or why none is shown.
std::string library_version(const std::string& path);

// What `kxcpu --version` prints: kxcpu, the platform, and the plug-in and
// main code generator library a run would load, with their files.
std::string version_report();

}  // namespace kxcli

#endif  // KXCPU_CLI_VERSIONS_HPP
