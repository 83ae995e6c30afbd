// kxcpu conform: checks a code generator library against the contract of
// kxcodegen.h, loading it directly (no plug-in, no registry). The library is
// loaded only in probe processes, never here, so that a library that
// crashes, exits or hangs, even while it loads, is reported, not fatal.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <span>
#include <stdexcept>

#include "commands.hpp"
#include "conform/evidence.hpp"
#include "conform/export_checks.hpp"
#include "conform/groups.hpp"
#include "conform/probe_protocol.hpp"
#include "conform/probe_runner.hpp"
#include "conform/sanitizer_runtime.hpp"
#include "conform/settings.hpp"
#include "child_process/child_process.hpp"
#include "exit_status.hpp"
#include "system/interruption.hpp"
#include "output/row_writer.hpp"
#include "system/system.hpp"
#include "output/terminal_layout.hpp"
#include "text/utf8_path.hpp"

namespace kxcli {
namespace {

using namespace conform;

// The order must match that of the cells in write_report, which are filled by position.
constexpr ColumnSpec kColumns[] = {
    {Column::Input, "check"},     {Column::Text, "verdict"},      {Column::Number, "checked", true, true},
    {Column::Points, "failed", true, true}, {Column::ResultText, "input"}, {Column::Meaning, "answer"},
    {Column::Device, "expected"}, {Column::ExtDevice, "note"},
};

// Owns a directory for as long as the object lives. Copying is deleted because two owners would
// both remove the same tree.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = base / ("kxcpu-conform-" + shown_hex(random()).substr(2));
            // create_directory returns false when the name is already taken, and another random
            // name is then tried. The directory is therefore newly made, and the destructor's
            // remove_all cannot delete files that were there before.
            if (std::filesystem::create_directory(path_)) return;
        }
        throw SetupError("no directory for the probes' output can be made in " + base.string());
    }
    ~TemporaryDirectory() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

// The probe's command line: the settings the probe must make again.
std::vector<std::string> probe_arguments(const CommandOptions& options) {
    // The probe counts its cases from its own settings and is told only the index to start from.
    // An option that alters the cases must be repeated here, or an index would mean another case
    // in the probe. The time limit and the sanitizer choice travel in ProbeLaunch instead.
    std::vector<std::string> arguments = {"conform", options.conform.library, "--cpu-type",
                                          shown_hex(options.setup.cpu_type)};
    if (!options.setup.parameters_file.empty()) arguments.insert(arguments.end(), {"--parameters", options.setup.parameters_file});
    if (!options.setup.device_points.empty())
        arguments.insert(arguments.end(), {"--device-points", options.setup.device_points});
    if (!options.conform.corpus_file.empty()) arguments.insert(arguments.end(), {"--corpus", options.conform.corpus_file});
    return arguments;
}

void check_corpus_file(Report& report, const ConformSettings& settings) {
    const std::vector<CorpusProblem>& problems = settings.corpus().problems;
    if (problems.empty()) {
        report.add({Verdict::Pass, "corpus.file", {"--corpus", "every designation used", "", ""}});
        return;
    }
    const CorpusProblem& first = problems.front();
    report.add({Verdict::Warn, "corpus.file",
                {"--corpus line " + std::to_string(first.line), first.reason, "a designation",
                 std::to_string(problems.size()) + " line(s) not used"}});
}

void write_report(const Report& report, OutputFormat format) {
    OutputBuffer out(system::kStandardOutput);
    const std::unique_ptr<RowWriter> writer = make_row_writer(format, kColumns, out, terminal_layout());
    // Evidence that was left empty becomes a null cell, not an empty text.
    const auto text = [](const std::string& value) { return value.empty() ? Cell::null() : Cell::of_text(value); };
    for (const CheckRow& row : report.rows()) {
        const Cell cells[] = {Cell::of_text(row.check),       Cell::of_text(verdict_name(row.verdict)),
                              Cell::of_unsigned(row.checked), Cell::of_unsigned(row.failed),
                              text(row.evidence.input),       text(row.evidence.answer),
                              text(row.evidence.expected),    text(row.evidence.note)};
        writer->write(cells);
    }
    writer->finish();
    out.flush();
}

// Rows no group got to: why.
void note_unrun(Report& report, std::span<const ProbeGroup> groups, const std::string& note) {
    for (const ProbeGroup& group : groups)
        for (const std::string& check : group.checks()) report.set_unobserved_note(check, note);
}

void run_groups(const CommandOptions& options, Report& report) try {
    const TemporaryDirectory directory;
    ProbeLaunch launch;
    launch.program = path_from_utf8(system::executable_path());
    if (launch.program.empty()) throw SetupError("kxcpu cannot tell where its own program file is, to start probes");
    launch.arguments = probe_arguments(options);
    launch.environment = probe_environment(options.conform.sanitize);
    launch.timeout = std::chrono::milliseconds(static_cast<long long>(options.conform.timeout_seconds * 1000));
    launch.run_limit = std::chrono::milliseconds(static_cast<long long>(options.conform.deadline_seconds * 1000));
    launch.deadline = std::chrono::steady_clock::now() + launch.run_limit;
    launch.directory = directory.path();
    launch.token = new_probe_token();
    launch.sanitize = options.conform.sanitize && kSanitizerRuntime;
    const std::span<const ProbeGroup> groups = probe_groups();
    const std::vector<std::string>& only = options.conform.only;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i > 0 && !only.empty() && std::ranges::find(only, groups[i].name) == only.end()) {
            note_unrun(report, groups.subspan(i, 1), "not checked: not a group --only names");
            continue;
        }
        const GroupEnd end = run_probe_group(groups[i], launch, report);
        const std::span<const ProbeGroup> rest = groups.subspan(i + 1);
        if (end == GroupEnd::NotLoaded) {
            note_unrun(report, groups.subspan(i), "not checked: the library does not load (" + std::string(kLoadCheck) + ")");
            return;
        }
        if (end == GroupEnd::DeadlinePassed) {
            note_unrun(report, groups.subspan(i), "not checked: the run passed its deadline (--deadline)");
            return;
        }
        if (i == 0) {
            if (const std::string refused = refusal(report); !refused.empty()) {
                note_unrun(report, rest, refused);
                return;
            }
        }
    }
} catch (const SetupError&) {
    throw;
} catch (const Interrupted&) {
    throw;
} catch (const std::runtime_error& error) {
    // The probes cannot be started, or their files not written.
    throw SetupError(std::string("the checks cannot be run: ") + error.what());
}

// The token the starting kxcpu hands the probe on its standard input.
std::string read_token() {
    std::string token;
    char buffer[256];
    for (long got; token.size() < 1024 && (got = system::read_some(system::kStandardInput, buffer, sizeof buffer)) > 0;)
        token.append(buffer, static_cast<std::size_t>(got));
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    return token;
}

void announce_to(Entry entry, void* writer) { static_cast<ProbeWriter*>(writer)->calling(entry_name(entry)); }

// One group in this process, from one case on: the probe's side. What fails
// here that is not the library's (memory, the settings) goes to kxcpu
// conform as a set-up error.
int run_probe(const CommandOptions& options) {
    const ProbeGroup* group = find_probe_group(options.conform.probe);
    if (group == nullptr) throw SetupError("no probe group named " + options.conform.probe);
    const std::unique_ptr<kx::process::ParentChannel> channel = kx::process::ParentChannel::take();
    if (!channel) throw SetupError("--probe is for the probes kxcpu conform starts");
    ProbeWriter writer([&channel](std::string_view bytes) { channel->write(bytes); }, read_token());
    try {
        const ConformSettings settings(options);
        const std::size_t from = options.conform.probe_from;
        const std::string input = "loading " + settings.library();
        writer.begin(from, kLoadCheck, input);
        std::string why;
        const std::unique_ptr<LoadedLibrary> library = LoadedLibrary::load(settings.library(), why);
        if (!library) {
            writer.observe({Verdict::Fail, std::string(kLoadCheck),
                            {input, "refused: " + (why.empty() ? std::string("no reason given") : why),
                             "the library loads", "the plug-in counts the library as absent: 0x04000004 "
                                                  "(KXCPU_NO_GENERATOR) from every call"}});
            writer.finish();
            return kAllConverted;
        }
        if (group->name == "exports") writer.observe({Verdict::Pass, std::string(kLoadCheck), {input, "loaded", "", ""}});
        announce_calls(announce_to, &writer);
        const std::size_t count = group->case_count(settings);
        {
            Probe probe(settings, library->api(), writer);
            for (std::size_t i = from; i < count; ++i) {
                probe.enter(i);
                group->run_case(probe, i);
            }
            probe.begin(count, "lifecycle.close_twice",
                        "Close, Close, ObjectDelete after the " + std::string(group->name) + " checks");
        }
        writer.finish();
        announce_calls(nullptr, nullptr);
        return kAllConverted;
    } catch (const std::bad_alloc&) {
        writer.fail_setup("out of memory");
    } catch (const SetupError& error) {
        writer.fail_setup(error.what());
    }
    return kSetupFailed;
}

}  // namespace

int run_conform(const CommandOptions& options) {
    if (!options.conform.probe.empty()) return run_probe(options);
    for (const std::string& name : options.conform.only)
        if (find_probe_group(name) == nullptr) throw UsageError("--only: no group of checks is named " + name);
    const ConformSettings settings(options);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path_from_utf8(settings.library()), error))
        throw SetupError("the code generator library " + settings.library() + " is not a file");

    Report report;
    for (const ProbeGroup& group : probe_groups())
        for (const std::string& check : group.checks()) report.declare(check);
    report.declare(kStandardOutputCheck);
    check_symbol_table(report, settings.library());
    if (!options.conform.corpus_file.empty()) check_corpus_file(report, settings);
    if (options.conform.sanitize) {
        report.declare(kSanitizerCheck);
        if (!kSanitizerRuntime) {
            std::fprintf(stderr, "kxcpu conform: --sanitize is %s\n", kSanitizerUnavailable);
            report.add({Verdict::Skipped, kSanitizerCheck, {"--sanitize", "", "", kSanitizerUnavailable}});
        }
    }
    system::hold_interruptions();
    try {
        run_groups(options, report);
    } catch (const Interrupted& interrupted) {
        // The probe is killed and the probes' folder removed by now.
        system::end_as_interrupted(interrupted.request());
    }
    if (const int request = system::interruption()) system::end_as_interrupted(request);
    if (report.verdict(kStandardOutputCheck) == std::nullopt)
        report.add({Verdict::Pass, std::string(kStandardOutputCheck), {"every probe", "nothing written", "", ""}});
    if (options.conform.sanitize && kSanitizerRuntime)
        report.add({Verdict::Pass, kSanitizerCheck,
                    {"every probe", "no report", "", "the probes ran under AddressSanitizer and "
                                                     "UndefinedBehaviorSanitizer, leak checks included"}});
    write_report(report, options.format);
    return report.failed() ? kSomeRefused : kAllConverted;
}

}  // namespace kxcli
