// Runs a group of checks in probe processes: kxcpu started again with the
// hidden --probe option. A probe that crashes, stays silent on its channel
// past the time limit, or floods its standard streams is killed (with all it
// started) and is a failure of the check, input and call it announced last;
// a new probe goes on from the next case.
#ifndef KXCPU_CONFORM_PROBE_RUNNER_HPP
#define KXCPU_CONFORM_PROBE_RUNNER_HPP

#include <chrono>
#include <filesystem>
#include <stdexcept>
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
    std::chrono::steady_clock::time_point deadline; // of the whole run
    std::chrono::milliseconds run_limit{0};         // what --deadline gave, for the report
    std::filesystem::path directory;    // for the probes' output files
    std::string token;                  // of the run's protocol lines
    bool sanitize = false;              // sanitizer reports also fail kSanitizerCheck
};

// After this many crashes and hangs a group stops: a library that crashes
// on every input would otherwise take a probe per input.
inline constexpr std::size_t kMaxProbeFailures = 20;
// What a probe may write to each of its standard streams before it is
// stopped: a host would drown in it too.
inline constexpr std::uintmax_t kMaxStreamBytes = 16u << 20;

// The check a probe makes of loading the library, before any other.
inline constexpr std::string_view kLoadCheck = "exports.load";
// The warning about text a library writes where the host's own output goes.
inline constexpr std::string_view kStandardOutputCheck = "outputs.standard_output";

enum class GroupEnd {
    Done,
    NotLoaded,      // the library did not load in the probe: no group can run
    DeadlinePassed, // the run's time is up
};

GroupEnd run_probe_group(const ProbeGroup& group, const ProbeLaunch& launch, Report& report);

// The run was asked to end (an interrupt, a hang-up, a termination): the
// probe is killed and the request passed up.
class Interrupted : public std::runtime_error {
public:
    explicit Interrupted(int request) : std::runtime_error("interrupted"), request_(request) {}
    int request() const noexcept { return request_; }

private:
    int request_;
};

// The environment for probes: sanitizer reports end them with their own exit
// statuses; leak checking only with --sanitize.
ProbeEnvironment probe_environment(bool sanitize);

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_PROBE_RUNNER_HPP
