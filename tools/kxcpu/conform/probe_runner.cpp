/*
 * Runs a group's cases in a child process and turns what it wrote and how it ended into report
 * entries. run_probe starts one process and watches its output file grow; run_probe_group charges
 * a crash or hang to the case in the last progress line and starts a new process at the case after
 * it. The exit codes set by probe_environment are the ones sanitizer_report looks for, so both
 * must keep using the same constants.
 */
#include "conform/probe_runner.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "child_process/child_process.hpp"
#include "conform/probe_protocol.hpp"
#include "conform/sanitizer_runtime.hpp"

namespace kxcli::conform {
namespace {

using namespace std::chrono_literals;
using kx::process::ChildEnd;
using kx::process::ChildProcess;
using kx::process::ChildSpec;

// A file that cannot be opened reads as empty, which gives a transcript without progress or end
// line.
std::string contents_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The summary line a sanitizer ends its report with, or the first line.
std::string report_line(const std::string& errors) {
    const std::size_t summary = errors.find("SUMMARY: ");
    const std::size_t start = summary != std::string::npos ? summary : 0;
    const std::size_t end = errors.find('\n', start);
    return errors.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Goes by the exit code alone, so it works only in a process given the options of
// probe_environment.
bool sanitizer_report(const ChildEnd& end) {
    return end.exited && (end.code == kAddressSanitizerExit || end.code == kUndefinedSanitizerExit);
}

// hung is kept apart from end because the end of a killed process alone would read as a crash.
struct ProbeEnd {
    ChildEnd end;
    bool hung = false;
    Transcript transcript;
    std::string errors;
};

ProbeEnd run_probe(const ProbeGroup& group, const ProbeLaunch& launch, std::size_t from) {
    const std::filesystem::path out = launch.directory / (std::string(group.name) + ".out");
    const std::filesystem::path err = launch.directory / (std::string(group.name) + ".err");
    ChildSpec spawned{launch.program, launch.arguments, launch.environment, {}, out, err};
    // Added after the launch's own arguments; a first run of the nop group gets --probe nop
    // --probe-from 0.
    spawned.arguments.insert(spawned.arguments.end(),
                             {"--probe", std::string(group.name), "--probe-from", std::to_string(from)});
    ProbeEnd probe;
    ChildProcess child(spawned);
    // A probe writes before every call it makes: silence is a hang.
    std::uintmax_t size = 0;
    // Restarted whenever the file changes size, so the timeout limits each silence, not the whole
    // run: with 10 s, a probe that writes every 9 s may go on.
    auto heard = std::chrono::steady_clock::now();
    for (;;) {
        // This wait also paces the loop, so the file size is looked at about every 20 ms.
        if (const std::optional<ChildEnd> end = child.wait_for(20ms)) {
            probe.end = *end;
            break;
        }
        std::error_code error;
        const std::uintmax_t now_size = std::filesystem::file_size(out, error);
        // A size that cannot be read counts as silence, so the timeout still applies.
        if (!error && now_size != size) {
            size = now_size;
            heard = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - heard >= launch.timeout) {
            probe.end = child.kill();
            probe.hung = true;
            break;
        }
    }
    probe.transcript = read_transcript(contents_of(out));
    probe.errors = contents_of(err);
    return probe;
}

std::string seconds(std::chrono::milliseconds time) {
    char text[32];
    // %g drops trailing zeros: 1500 ms reads "1.5 s" and 2000 ms "2 s".
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(time.count()) / 1000);
    return text;
}

// How the host would fare in the call: every way begins with "crashed" or "hung".
std::string what_happened(const ProbeEnd& probe, std::chrono::milliseconds timeout) {
    // The order matters: a killed probe must be told as hung before its end is looked at, and a
    // sanitizer report before the plain exit status.
    if (probe.hung) return "hung: no answer within " + seconds(timeout) + ", killed";
    if (sanitizer_report(probe.end)) return "crashed with a sanitizer report: " + report_line(probe.errors);
    if (!probe.end.exited) return "crashed: " + probe.end.description;
    return "crashed: the process ended with " + probe.end.description;
}

}  // namespace

void run_probe_group(const ProbeGroup& group, const ProbeLaunch& launch, Report& report) {
    const std::string first_check = group.checks().front();
    std::size_t from = 0;
    for (std::size_t failures = 0;;) {
        const ProbeEnd probe = run_probe(group, launch, from);
        // Added even when the probe died, so the cases before the crash keep their results.
        for (const Observation& observation : probe.transcript.observations) report.add(observation);
        // Both conditions are needed: a probe can write its end line and then exit with a leak
        // report, or exit with 0 in the middle of a case.
        const bool clean = probe.end.exited && probe.end.code == 0;
        if (probe.transcript.finished && clean) return;

        const std::string how = what_happened(probe, launch.timeout);
        // An extra entry under the sanitizer check; the failure of the case itself is still
        // reported below.
        if (launch.sanitize && sanitizer_report(probe.end)) {
            const std::string where = probe.transcript.last ? probe.transcript.last->input : "the probe of " + std::string(group.name);
            report.add({Verdict::Fail, kSanitizerCheck, {where, report_line(probe.errors), "no report", ""}});
        }
        if (probe.transcript.finished || !probe.transcript.last) {
            // After its last case (a leak report at exit, say) or before its first.
            const std::string when = probe.transcript.finished ? "after the last case of " : "before the first case of ";
            report.add({Verdict::Fail, first_check,
                        {when + std::string(group.name), how, "a probe that ends with status 0",
                         report_line(probe.errors)}});
            return;
        }
        const Progress& at = *probe.transcript.last;
        report.add({Verdict::Fail, at.check,
                    {at.input, how, "an answer", probe.hung ? "the host hangs in this call" : "the host dies in this call"}});
        // Bounds the number of processes started for a library that fails in case after case.
        if (++failures == kMaxProbeFailures) {
            report.add({Verdict::Fail, at.check,
                        {at.input, "stopped after " + std::to_string(kMaxProbeFailures) + " crashes and hangs", "",
                         "the rest of the " + std::string(group.name) + " cases was not checked"}});
            return;
        }
        // The failing case is not tried again: after a crash in case 3 the next probe starts at 4.
        from = at.case_index + 1;
    }
}

ProbeEnvironment probe_environment(bool sanitize) {
    if (!kSanitizerRuntime) return {};
    const auto appended = [](const char* name, std::string options) {
        const char* current = std::getenv(name);
        // The caller's options stay in front, since the sanitizers read the list from left to
        // right and a later setting wins; the exit code set here therefore holds.
        if (current != nullptr && *current != '\0') options = std::string(current) + ":" + options;
        return std::make_pair(std::string(name), std::optional<std::string>(options));
    };
    // UBSan by default prints its report and carries on; halt_on_error makes it end the process,
    // so that the exit code shows the report.
    return {appended("ASAN_OPTIONS", "exitcode=" + std::to_string(kAddressSanitizerExit) +
                                         (sanitize ? ":detect_leaks=1" : ":detect_leaks=0")),
            appended("UBSAN_OPTIONS", "halt_on_error=1:exitcode=" + std::to_string(kUndefinedSanitizerExit))};
}

}  // namespace kxcli::conform
