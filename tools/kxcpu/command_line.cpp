#include "command_line.hpp"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "commands.hpp"
#include "conform/sanitizer_runtime.hpp"
#include "exit_status.hpp"
#include "locations.hpp"
#include "models.hpp"
#include "options.hpp"
#include "versions.hpp"

namespace kxcli {
namespace {

constexpr const char* kExitStatus =
    "Exit status: 0 every designation converted, 1 at least one was refused, "
    "2 usage or setup error (plug-in, registry or generator not found).";

std::vector<std::string> model_names() {
    std::vector<std::string> names;
    for (const Model& model : kModels) names.emplace_back(model.name);
    return names;
}

// The options that set up the code generator: its CPU type and device items.
void add_generator_options(CLI::App& command, SetupOptions& setup, std::string& cpu_type) {
    command.add_option("--cpu-type", cpu_type,
                       "CPU type code for DeviceCheckTableMake2, decimal or 0x hex; it selects the code generator "
                       "(PKT 0x210-0x21F, TL 0x1010-0x101F except 0x1018 and 0x101C, else main)")
        ->check([](const std::string& text) {
            return parse_cpu_type(text) ? std::string() : "not a 32-bit decimal or 0x hex number: " + text;
        })
        ->type_name("TYPE")
        ->capture_default_str();
    auto* parameters = command.add_option("--parameters", setup.parameters_file,
                                          "binary parameter block file: u32 word count N, then N 16-bit words "
                                          "of parameter items")
                           ->type_name("FILE");
    command.add_option("--device-points", setup.device_points,
                       "device points item instead of a parameter block: DEVICE=POINTS entries separated by "
                       "commas, e.g. D=12288,M=8192,ZR=none")
        ->type_name("LIST")
        ->excludes(parameters);
}

// The options that choose the plug-in, the registry and the CPU object.
void add_setup_options(CLI::App& command, SetupOptions& setup, std::string& cpu_type) {
    command.add_option("--model", setup.model, "the CPU object: VA (the series object) or a model; see `kxcpu models`")
        ->type_name("MODEL")
        ->check(CLI::IsMember(model_names(), CLI::ignore_case))
        ->capture_default_str();
    add_generator_options(command, setup, cpu_type);
    command.add_option("--plugin", setup.plugin,
                       std::string("the plug-in to load; default: $") + kPluginEnvironmentVariable +
                           ", else " + kPluginFileName + " in the library folder of kxcpu")
        ->type_name("PATH");
    command.add_option("--registry", setup.registry,
                       "the .reg file the plug-in reads; default: $KX_REGISTRY, else the platform's default "
                       "(Windows: the machine's registry; elsewhere kxcpu.reg beside " KXCPU_PLATFORM_FILE_NAME ")")
        ->type_name("FILE");
}

void add_format_options(CLI::App& command, OutputFormat& format) {
    auto* json = command.add_flag_callback("--json", [&format] { format = OutputFormat::Json; },
                                           "one JSON object per line");
    auto* csv = command.add_flag_callback("--csv", [&format] { format = OutputFormat::Csv; },
                                          "CSV with a header row");
    json->excludes(csv);
}

void add_input_options(CLI::App& command, InputOptions& input, const char* what) {
    command.add_option("designations", input.designations,
                       std::string(what) + "; '-' reads standard input, one per line")
        ->type_name("DESIGNATION");
    command.add_option("-i,--input", input.input_file, "read them from FILE, one per line ('-': standard input)")
        ->type_name("FILE");
}

void add_prefix_option(CLI::App& command, InputOptions& input) {
    command.add_option("--prefix", input.prefix,
                       "number prefix for the designations given as arguments (sent as N<TAB>designation); "
                       "in files write the TAB itself")
        ->type_name("N");
}

void add_conversion_options(CLI::App& command, ConversionOptions& conversion) {
    auto* detail = command.add_flag("--detail", conversion.detail, "the detail conversion");
    auto* ex = command.add_flag("--ex", conversion.ex, "the EX operation (bit devices at any address)");
    detail->excludes(ex);
    command.add_flag("--no-range-check", conversion.no_range_check, "the variant without range checks");
    command.add_option("--points", conversion.points, "point count handed to the conversion (-1: none)")
        ->type_name("N")
        ->check(CLI::Range(-1, INT_MAX))
        ->capture_default_str();
}

CLI::App* add_conform_command(CLI::App& app, CommandOptions& options, std::string& cpu_type) {
    CLI::App* conform = app.add_subcommand(
        "conform", "Check a code generator library against the contract of kxcodegen.h before a host loads it: "
                   "its exports, lifecycle, conversions, kinds, ranges, NOP code and robustness, one row per "
                   "check. Loads the library directly: no plug-in, no registry.");
    conform->add_option("library", options.conform.library, "the code generator library file")
        ->required()
        ->type_name("LIBRARY");
    add_generator_options(*conform, options.setup, cpu_type);
    conform->add_option("--corpus", options.conform.corpus_file,
                        "designations to check besides the built-in ones, one per line (a number prefix is split "
                        "off and an ER address rewritten, as the plug-in does)")
        ->type_name("FILE");
    conform->add_flag("--sanitize", options.conform.sanitize,
                      conform::kSanitizerRuntime
                          ? "report AddressSanitizer and UndefinedBehaviorSanitizer findings in the probes, leaks "
                            "included"
                          : std::string("run the probes under the sanitizer runtime: ") +
                                conform::kSanitizerUnavailable);
    conform->add_option("--timeout", options.conform.timeout_seconds,
                        "seconds a probe may stay in one call before it counts as hung (at most a day)")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.001, 86400.0))
        ->capture_default_str();
    add_format_options(*conform, options.format);
    conform->add_option("--probe", options.conform.probe)->group("");
    conform->add_option("--probe-from", options.conform.probe_from)->group("");
    conform->footer("Exit status: 0 no check failed (warnings may be reported), 1 a check failed, 2 the library "
                    "cannot be loaded, or a usage error.");
    return conform;
}

CLI::App* add_registry_command(CLI::App& app, RegistryFileOptions& options) {
    CLI::App* registry = app.add_subcommand(
        "registry", "Write the .reg file that registers the reference code generator library of an install tree "
                    "under the three generator keys, as cmake --install writes it: for a copied or moved install.");
    registry->add_option("--write", options.write, "the registry file to write")->required()->type_name("FILE");
    registry->add_option("--install-root", options.install_root,
                         "the install tree: its prefix (on Windows the folder of kxcpu.exe); default: the tree of "
                         "this kxcpu")
        ->type_name("DIR");
    registry->footer("Exit status: 0 written, 2 the file cannot be written, or a usage error.");
    return registry;
}

struct BatchCommandInfo {
    const char* name;
    BatchCommand command;
    const char* description;
    const char* what; // of the positional arguments
    bool conversion_options;
};

constexpr BatchCommandInfo kBatchCommands[] = {
    {"convert", BatchCommand::Convert,
     "Convert designations into device records: DeviceConvert kinds 0, 1 (--detail), 10 (--no-range-check), "
     "11 (--detail --no-range-check); DeviceConvertEX kinds 0 (--ex) and 10 (--ex --no-range-check).",
     "device designations, such as D100, U3E0\\G10 or ER2\\R5", true},
    {"check", BatchCommand::Check,
     "Check-convert designations: the canonical type text, radix, access size and address word "
     "(DeviceCheckConvert, with --ex DeviceCheckConvertEX, with --no-range-check the NoRangeCheck twins).",
     "device designations", true},
    {"size", BatchCommand::Size, "Convert designations with DeviceSizeCheckConvert into a DevCode record.",
     "device designations", false},
    {"text", BatchCommand::Text,
     "Turn device records back into text (DeviceConvert kind 3). A record is 20 hex digits (DevCode) or 32 "
     "(EDevCode), bytes in memory order; blanks, ':' and '-' between them are ignored.",
     "records in hex", false},
    {"radix", BatchCommand::Radix, "Convert digit strings to numbers with RadixConvert.", "digit strings", false},
};

// Help and --version are written through std::cout, whose failure shows
// only when it is flushed (a full disk, a closed pipe). False, with the
// reason on standard error, when the output was not written.
bool standard_output_written() {
    std::cout.flush();
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good()) return true;
    std::fprintf(stderr, "kxcpu: writing the output failed: %s\n", std::strerror(errno));
    return false;
}

int parse_and_run(int argc, const char* const* argv);

}  // namespace

int run(int argc, const char* const* argv) {
    // Building and running the parser allocates too: running out of memory
    // anywhere ends the run with one message.
    try {
        const int status = parse_and_run(argc, argv);
        return standard_output_written() ? status : kSetupFailed;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "kxcpu: out of memory\n");
        return kSetupFailed;
    }
}

std::optional<std::uint32_t> parse_cpu_type(std::string_view text) noexcept {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace {

int parse_and_run(int argc, const char* const* argv) {
    CLI::App app("kxcpu: convert PLC device designations with the KXCPU_PLC_VA plug-in, loaded as the "
                 "engineering tool loads it.",
                 "kxcpu");
    app.set_version_flag("--version", version_report,
                         "show the versions of kxcpu, the platform, and the plug-in and code generator library a "
                         "run loads, and exit");
    // The same options on every system: "/path" is a path, not "/option".
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    app.footer(kExitStatus);

    CommandOptions options;
    char default_cpu_type[16];
    std::snprintf(default_cpu_type, sizeof default_cpu_type, "0x%04X", kDefaultCpuType);
    std::string cpu_type = default_cpu_type;
    std::vector<std::pair<CLI::App*, BatchCommand>> batch;
    for (const BatchCommandInfo& batch_command : kBatchCommands) {
        CLI::App* command = app.add_subcommand(batch_command.name, batch_command.description);
        add_input_options(*command, options.input, batch_command.what);
        if (batch_command.command != BatchCommand::Text && batch_command.command != BatchCommand::Radix)
            add_prefix_option(*command, options.input);
        if (batch_command.conversion_options) add_conversion_options(*command, options.conversion);
        if (batch_command.command == BatchCommand::Radix)
            command->add_option("--radix", options.radix, "the radix handed to RadixConvert")
                ->type_name("N")
                ->capture_default_str();
        add_setup_options(*command, options.setup, cpu_type);
        add_format_options(*command, options.format);
        command->footer(kExitStatus);
        batch.emplace_back(command, batch_command.command);
    }
    CLI::App* info = app.add_subcommand(
        "info", "Show the plug-in, the registry file, the code generator libraries it names and the one the CPU "
                "type selects, the handshake, the device check table size and the NOP code.");
    add_setup_options(*info, options.setup, cpu_type);
    add_format_options(*info, options.format);
    info->footer("Exit status: 0 the set-up is complete, 2 something is missing (the report says what).");
    CLI::App* models = app.add_subcommand("models", "List the CPU objects --model can make and their limits.");
    add_format_options(*models, options.format);
    CLI::App* conform = add_conform_command(app, options, cpu_type);
    CLI::App* registry = add_registry_command(app, options.registry_file);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? kAllConverted : kSetupFailed;
    } catch (const std::bad_alloc&) {  // --version reads files and the registry while parsing
        std::fprintf(stderr, "kxcpu: out of memory\n");
        return kSetupFailed;
    }
    options.setup.cpu_type = parse_cpu_type(cpu_type).value_or(kDefaultCpuType);

    try {
        if (app.got_subcommand(models)) return run_models(options);
        if (app.got_subcommand(conform)) return run_conform(options);
        if (app.got_subcommand(info)) return run_info(options);
        if (app.got_subcommand(registry)) return run_registry(options);
        for (const auto& [command, which] : batch) {
            if (!app.got_subcommand(command)) continue;
            if (options.input.designations.empty() && options.input.input_file.empty())
                throw SetupError("no designations given: name them as arguments, '-' for standard input, or "
                                 "--input FILE (see kxcpu " + command->get_name() + " --help)");
            return run_batch_command(which, options);
        }
    } catch (const SetupError& error) {
        std::fprintf(stderr, "kxcpu: %s\n", error.what());
    }
    return kSetupFailed;
}

}  // namespace
}  // namespace kxcli
