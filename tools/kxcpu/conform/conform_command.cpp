// kxcpu conform: checks a code generator library against the contract of
// kxcodegen.h, loading it directly (no plug-in, no registry). The exports are
// checked here; every other group of checks runs in probe processes, so that
// a library that crashes or hangs is reported, not fatal.
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "commands.hpp"
#include "conform/evidence.hpp"
#include "conform/export_checks.hpp"
#include "conform/groups.hpp"
#include "conform/probe_runner.hpp"
#include "conform/sanitizer_runtime.hpp"
#include "conform/settings.hpp"
#include "exit_status.hpp"
#include "output/row_writer.hpp"
#include "system/system.hpp"
#include "output/terminal_layout.hpp"
#include "text/utf8_path.hpp"

namespace kxcli {
namespace {

using namespace conform;

constexpr ColumnSpec kColumns[] = {
    {Column::Input, "check"},     {Column::Text, "verdict"},      {Column::Number, "checked", true, true},
    {Column::Points, "failed", true, true}, {Column::ResultText, "input"}, {Column::Meaning, "answer"},
    {Column::Device, "expected"}, {Column::ExtDevice, "note"},
};

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = base / ("kxcpu-conform-" + shown_hex(random()).substr(2));
            if (std::filesystem::create_directory(path_)) return;
        }
        throw SetupError("no directory for the probes' output can be made in " + base.string());
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

std::unique_ptr<LoadedLibrary> load_library(const std::string& path) {
    std::string why;
    std::unique_ptr<LoadedLibrary> library = LoadedLibrary::load(path, why);
    if (!library)
        throw SetupError("the code generator library " + path + " cannot be loaded: " +
                         (why.empty() ? std::string("no reason given") : why));
    return library;
}

// The probe's command line: the settings the probe must make again.
std::vector<std::string> probe_arguments(const CommandOptions& options) {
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

void run_groups(const CommandOptions& options, Report& report) try {
    const TemporaryDirectory directory;
    ProbeLaunch launch;
    launch.program = path_from_utf8(system::executable_path());
    if (launch.program.empty()) throw SetupError("kxcpu cannot tell where its own program file is, to start probes");
    launch.arguments = probe_arguments(options);
    launch.environment = probe_environment(options.conform.sanitize);
    launch.timeout = std::chrono::milliseconds(static_cast<long long>(options.conform.timeout_seconds * 1000));
    launch.directory = directory.path();
    launch.sanitize = options.conform.sanitize && kSanitizerRuntime;
    for (const ProbeGroup& group : probe_groups()) run_probe_group(group, launch, report);
} catch (const SetupError&) {
    throw;
} catch (const std::runtime_error& error) {
    // The probes cannot be started, or their files not written.
    throw SetupError(std::string("the checks cannot be run: ") + error.what());
}

// One group in this process, from one case on: the probe's side.
int run_probe(const CommandOptions& options) {
    const ProbeGroup* group = find_probe_group(options.conform.probe);
    if (group == nullptr) throw SetupError("no probe group named " + options.conform.probe);
    const ConformSettings settings(options);
    const std::unique_ptr<LoadedLibrary> library = load_library(settings.library());
    ProbeWriter writer(stdout);
    const std::size_t count = group->case_count(settings);
    {
        Probe probe(settings, library->api(), writer);
        for (std::size_t i = options.conform.probe_from; i < count; ++i) group->run_case(probe, i);
        probe.begin(count, "lifecycle.close_twice", "Close, Close, ObjectDelete after the " + std::string(group->name) + " checks");
    }
    writer.finish();
    return kAllConverted;
}

}  // namespace

int run_conform(const CommandOptions& options) {
    if (!options.conform.probe.empty()) return run_probe(options);
    const ConformSettings settings(options);
    const std::unique_ptr<LoadedLibrary> library = load_library(settings.library());
    const GeneratorApi& api = library->api();

    Report report;
    check_exports(report, settings.library(), api);
    if (!options.conform.corpus_file.empty()) check_corpus_file(report, settings);
    const std::string refused = refusal(api);
    for (const ProbeGroup& group : probe_groups()) {
        for (const std::string& check : group.checks()) {
            report.declare(check);
            if (!refused.empty()) report.set_unobserved_note(check, refused);
        }
    }
    if (options.conform.sanitize) {
        report.declare(kSanitizerCheck);
        if (!kSanitizerRuntime) {
            std::fprintf(stderr, "kxcpu conform: --sanitize is %s\n", kSanitizerUnavailable);
            report.add({Verdict::Skipped, kSanitizerCheck, {"--sanitize", "", "", kSanitizerUnavailable}});
        }
    }
    if (refused.empty()) run_groups(options, report);
    if (options.conform.sanitize && kSanitizerRuntime)
        report.add({Verdict::Pass, kSanitizerCheck,
                    {"every probe", "no report", "", "the probes ran under AddressSanitizer and "
                                                     "UndefinedBehaviorSanitizer, leak checks included"}});
    write_report(report, options.format);
    return report.failed() ? kSomeRefused : kAllConverted;
}

}  // namespace kxcli
