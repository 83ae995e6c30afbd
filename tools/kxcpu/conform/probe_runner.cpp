#include "conform/probe_runner.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "child_process/child_process.hpp"
#include "conform/evidence.hpp"
#include "conform/probe_protocol.hpp"
#include "conform/sanitizer_runtime.hpp"
#include "exit_status.hpp"
#include "system/interruption.hpp"

namespace kxcli::conform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using kx::process::ChildEnd;
using kx::process::ChildProcess;
using kx::process::ChildSpec;

// The first bytes of a file, at most limit of them.
std::string start_of(const std::filesystem::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::uintmax_t size_of(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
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

enum class Stopped { No, Hung, Deadline, Flooded };

struct ProbeEnd {
    ChildEnd end;
    Stopped stopped = Stopped::No;
    bool killed = false;  // by this process, for the reason stopped gives
    std::string flooded_stream;  // "standard output" or "standard error"
    Transcript transcript;
    std::string errors;          // the start of its standard error
    std::string output;          // the start of its standard output
};

ProbeEnd run_probe(const ProbeGroup& group, const ProbeLaunch& launch, std::size_t from) {
    const std::filesystem::path out = launch.directory / (std::string(group.name) + ".out");
    const std::filesystem::path err = launch.directory / (std::string(group.name) + ".err");
    ChildSpec spawned{launch.program, launch.arguments, launch.environment, {}, out, err, launch.token + "\n", true};
    spawned.arguments.insert(spawned.arguments.end(),
                             {"--probe", std::string(group.name), "--probe-from", std::to_string(from)});
    ProbeEnd probe;
    TranscriptReader reader(launch.token);
    ChildProcess child(spawned);
    // A probe writes before every call it makes: silence on its channel is a
    // hang, whatever the library writes elsewhere.
    Clock::time_point heard = Clock::now();
    const auto stop = [&](Stopped why) {
        probe.end = child.kill();
        probe.stopped = why;
        probe.killed = true;
    };
    // Looked at while it runs and once more when it has ended: a probe can
    // write its flood and end between two looks.
    const auto flooded = [&] {
        const std::uintmax_t output_size = size_of(out);
        if (output_size <= kMaxStreamBytes && size_of(err) <= kMaxStreamBytes) return false;
        probe.flooded_stream = output_size > kMaxStreamBytes ? "standard output" : "standard error";
        return true;
    };
    for (;;) {
        if (reader.feed(child.read_channel(20ms))) heard = Clock::now();
        const std::optional<ChildEnd> end = child.wait_for(0ms);
        if (end) {
            for (std::string rest; !(rest = child.read_channel()).empty();) reader.feed(rest);
            probe.end = *end;
            if (flooded()) probe.stopped = Stopped::Flooded;
            break;
        }
        if (const int request = system::interruption()) {
            child.kill();
            throw Interrupted(request);
        }
        if (flooded()) {
            stop(Stopped::Flooded);
            break;
        }
        const Clock::time_point now = Clock::now();
        if (now >= launch.deadline) {
            stop(Stopped::Deadline);
            break;
        }
        if (now - heard >= launch.timeout) {
            stop(Stopped::Hung);
            break;
        }
    }
    probe.transcript = reader.take();
    probe.errors = start_of(err, 4096);
    probe.output = start_of(out, 64);
    return probe;
}

std::string seconds(std::chrono::milliseconds time) {
    char text[32];
    // %g drops trailing zeros: 1500 ms reads "1.5 s" and 2000 ms "2 s".
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(time.count()) / 1000);
    return text;
}

// How the host would fare in the call: every way begins with "crashed",
// "hung" or "stopped".
std::string what_happened(const ProbeEnd& probe, const ProbeLaunch& launch) {
    const std::string in = probe.transcript.last && !probe.transcript.last->call.empty()
                               ? " in " + probe.transcript.last->call
                               : std::string();
    switch (probe.stopped) {
    case Stopped::Hung: return "hung" + in + ": no answer within " + seconds(launch.timeout) + ", killed";
    case Stopped::Deadline:
        return "stopped" + in + ": the run passed its deadline of " + seconds(launch.run_limit) + " (--deadline)";
    case Stopped::Flooded:
        return "stopped" + in + ": wrote more than " + std::to_string(kMaxStreamBytes >> 20) + " MiB to its " +
               probe.flooded_stream + (probe.killed ? ", killed" : "");
    case Stopped::No: break;
    }
    if (sanitizer_report(probe.end)) return "crashed" + in + " with a sanitizer report: " + report_line(probe.errors);
    if (!probe.end.exited) return "crashed" + in + ": " + probe.end.description;
    return "crashed" + in + ": the process ended with " + probe.end.description;
}

std::string consequence(const ProbeEnd& probe) {
    switch (probe.stopped) {
    case Stopped::Hung: return "the host hangs in this call";
    case Stopped::Deadline: return "the rest of the checks was not run";
    case Stopped::Flooded: return "the host's output or log fills with it";
    case Stopped::No: break;
    }
    return "the host dies in this call";
}

// Which call wrote is not known (the file is looked at between calls): the
// group is.
void report_standard_output(const ProbeEnd& probe, const ProbeGroup& group, Report& report) {
    if (probe.output.empty()) return;
    report.add({Verdict::Warn, std::string(kStandardOutputCheck),
                {"the " + std::string(group.name) + " checks", "wrote \"" + shown_bytes(probe.output) + "\"",
                 "nothing on standard output",
                 "the library writes to the host's standard output: a host gets that text among its own"}});
}

}  // namespace

GroupEnd run_probe_group(const ProbeGroup& group, const ProbeLaunch& launch, Report& report) {
    const std::string first_check = group.checks().front();
    std::size_t from = 0;
    for (std::size_t failures = 0;;) {
        const ProbeEnd probe = run_probe(group, launch, from);
        if (probe.transcript.setup_error)
            throw SetupError("a probe of the " + std::string(group.name) + " checks failed: " +
                             *probe.transcript.setup_error);
        for (const Observation& observation : probe.transcript.observations) report.add(observation);
        report_standard_output(probe, group, report);
        const bool clean = probe.end.exited && probe.end.code == 0 && probe.stopped == Stopped::No;
        if (probe.transcript.finished && clean) return report.verdict(kLoadCheck) == Verdict::Fail ? GroupEnd::NotLoaded : GroupEnd::Done;

        const std::string how = what_happened(probe, launch);
        const GroupEnd stopped_end = probe.stopped == Stopped::Deadline ? GroupEnd::DeadlinePassed : GroupEnd::Done;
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
            return stopped_end;
        }
        const Progress& at = *probe.transcript.last;
        if (at.check == kLoadCheck && probe.stopped != Stopped::Deadline) {
            // Loading it killed the probe, or hung it: no probe gets further.
            report.add({Verdict::Fail, std::string(kLoadCheck),
                        {at.input, how, "the library loads and its load-time code returns",
                         "a host that loads the library " + std::string(probe.stopped == Stopped::Hung ? "hangs" : "dies")}});
            return GroupEnd::NotLoaded;
        }
        report.add({Verdict::Fail, at.check, {at.input, how, "an answer", consequence(probe)}});
        if (probe.stopped == Stopped::Deadline) return GroupEnd::DeadlinePassed;
        // Another probe would flood again: 16 MiB a case.
        if (probe.stopped == Stopped::Flooded) return GroupEnd::Done;
        if (++failures == kMaxProbeFailures) {
            report.add({Verdict::Fail, at.check,
                        {at.input, "stopped after " + std::to_string(kMaxProbeFailures) + " crashes and hangs", "",
                         "the rest of the " + std::string(group.name) + " cases was not checked"}});
            return GroupEnd::Done;
        }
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
