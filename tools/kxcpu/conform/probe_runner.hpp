// Runs a group of checks in probe processes: kxcpu started again with the
// hidden --probe option. A probe that crashes, or stays silent past the time
// limit (and is killed), is a failure of the check and input it announced
// last; a new probe goes on from the next case.
#ifndef KXCPU_CONFORM_PROBE_RUNNER_HPP
#define KXCPU_CONFORM_PROBE_RUNNER_HPP

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "child_process/child_process.hpp"
#include "conform/groups.hpp"
#include "conform/report.hpp"

namespace kxcli::conform {

using ProbeEnvironment = decltype(kx::process::ChildSpec::environment);

struct ProbeLaunch {
    std::filesystem::path program;      // kxcpu itself
    std::vector<std::string> arguments; // conform and its settings, without --probe
    ProbeEnvironment environment;
    std::chrono::milliseconds timeout{5000};
    std::filesystem::path directory;    // for the probes' output files
    bool sanitize = false;              // sanitizer reports also fail kSanitizerCheck
};

// After this many crashes and hangs a group stops: a library that crashes
// on every input would otherwise take a probe per input.
inline constexpr std::size_t kMaxProbeFailures = 20;

void run_probe_group(const ProbeGroup& group, const ProbeLaunch& launch, Report& report);

// The environment for probes: sanitizer reports end them with their own exit
// statuses; leak checking only with --sanitize.
ProbeEnvironment probe_environment(bool sanitize);

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_PROBE_RUNNER_HPP
