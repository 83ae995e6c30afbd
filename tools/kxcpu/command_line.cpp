#include "command_line.hpp"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "commands.hpp"
#include "conform/sanitizer_runtime.hpp"
#include "exit_status.hpp"
#include "help_format.hpp"
#include "setup/locations.hpp"
#include "messages.hpp"
#include "setup/models.hpp"
#include "options.hpp"
#include "system/system.hpp"
#include "setup/versions.hpp"

namespace kxcli {
namespace {

// Footer of the program's help and of each batch command's; info, conform and registry replace it
// with their own wording.
constexpr const char* kExitStatus =
    "Exit status: 0 every designation converted, 1 at least one was refused, 2 a usage or setup error "
    "(plug-in, registry or generator not found).";

// Groups of options in the help of a command.
constexpr const char* kInputGroup = "Input";
constexpr const char* kConversionGroup = "Conversion";
constexpr const char* kSetupGroup = "Set-up";
constexpr const char* kOutputGroup = "Output";
constexpr const char* kProbeGroup = "Probes";

// Where an option is added: to a command, in its group, or to the program
// itself, where it may stand before the command and is not shown in the help.
struct Place {
    // Has to outlive the Place, which is used only while the parser is built.
    CLI::App& app;
    bool before_command = false;

    // CLI11 still parses an option whose group is empty but leaves it out of the help. The option
    // is returned so that calls can be chained.
    CLI::Option* grouped(CLI::Option* option, const char* group) const {
        return option->group(before_command ? "" : group);
    }
};

// A check whose failure says what the option takes.
template <class Accepts>
CLI::Validator validator(Accepts accepts, std::string what) {
    // For CLI11 an empty string means accepted and any other is the error, here for example "a
    // 32-bit decimal or 0x hex number, not abc". The lambda captures by value because the
    // validator lives on in the parser after this call.
    return CLI::Validator(
        [accepts, what](std::string& text) { return accepts(text) ? std::string() : what + ", not " + text; }, "");
}

// A time limit in seconds: a millisecond at least, a day at most.
CLI::Validator time_limit() {
    return validator(
        [](const std::string& text) {
            double seconds = 0;
            return CLI::detail::lexical_cast(text, seconds) && seconds >= 0.001 && seconds <= 86400.0;
        },
        "a number of seconds from 0.001 to 86400");
}

// A signed 32-bit decimal number, checked before CLI11 converts it, so that
// a bad one gets kxcpu's message.
CLI::Validator int32_number() {
    return validator(
        [](const std::string& text) {
            std::int32_t value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            return !text.empty() && error == std::errc() && end == text.data() + text.size();
        },
        "a whole number from -2147483648 to 2147483647");
}

// The part of the set-up that conform shares with the batch commands and info. The CPU type stays
// text during the parse, where the check only tests it; run() turns it into a number afterwards.
void add_generator_options(const Place& place, SetupOptions& setup, std::string& cpu_type) {
    place.grouped(place.app.add_option("--cpu-type", cpu_type,
                                       "the CPU type for DeviceCheckTableMake2, decimal or 0x hex; it selects the "
                                       "code generator: PKT 0x210-0x21F, TL 0x1010-0x101F but 0x1018 and 0x101C, "
                                       "main every other (default 0x0201)"),
                  kSetupGroup)
        ->check(validator([](const std::string& text) { return parse_cpu_type(text).has_value(); },
                          "a 32-bit decimal or 0x hex number"))
        ->option_text("TYPE");
    // Kept in a variable so that --device-points can exclude it below. That exclusion holds within
    // one CLI::App; kExcludingPairs repeats it for options split across the command.
    auto* parameters = place.grouped(place.app.add_option("--parameters", setup.parameters_file,
                                                          "a binary parameter block: a u32 word count N, then N "
                                                          "16-bit words of parameter items"),
                                     kSetupGroup)
                           ->option_text("FILE");
    place.grouped(place.app.add_option("--device-points", setup.device_points,
                                       "instead of --parameters, one device points item: DEVICE=POINTS entries "
                                       "separated by commas, e.g. D=12288,M=8192,ZR=none"),
                  kSetupGroup)
        ->option_text("LIST")
        ->excludes(parameters);
}

// The whole set-up, for commands that load the plug-in. The model is looked up during the parse,
// so an unknown one is a usage error and not a failed set-up.
void add_setup_options(const Place& place, SetupOptions& setup, std::string& cpu_type) {
    place.grouped(place.app.add_option("--model", setup.model,
                                       "the CPU object: VA (the series object, the default) or a model; see "
                                       "`kxcpu models`"),
                  kSetupGroup)
        ->check(validator([](const std::string& text) { return find_model(text) != nullptr; },
                          "a model that `kxcpu models` lists"))
        ->option_text("MODEL");
    add_generator_options(place, setup, cpu_type);
    place.grouped(place.app.add_option("--plugin", setup.plugin,
                                       std::string("the plug-in to load; default: $") + kPluginEnvironmentVariable +
                                           ", else " + kPluginFileName + " in the library folder of kxcpu"),
                  kSetupGroup)
        ->option_text("PATH");
    // KXCPU_PLATFORM_FILE_NAME has to be a string literal, because the compiler joins it to the
    // literals around it.
    place.grouped(place.app.add_option("--registry", setup.registry,
                                       "the .reg file the plug-in reads; default: $KX_REGISTRY, else the platform's "
                                       "(Windows: the machine's registry; elsewhere kxcpu.reg beside "
                                       KXCPU_PLATFORM_FILE_NAME ")"),
                  kSetupGroup)
        ->option_text("FILE");
}

// The callbacks keep a reference to the format, which therefore has to outlive the parse. With
// neither flag given, the format keeps the value it had.
void add_format_options(const Place& place, OutputFormat& format) {
    auto* json = place.grouped(place.app.add_flag_callback("--json", [&format] { format = OutputFormat::Json; },
                                                           "JSON Lines: one object per line"),
                               kOutputGroup);
    auto* csv = place.grouped(place.app.add_flag_callback("--csv", [&format] { format = OutputFormat::Csv; },
                                                          "CSV with a header row"),
                              kOutputGroup);
    json->excludes(csv);
}

void add_output_options(const Place& place, OutputOptions& output) {
    place.grouped(place.app.add_option("-o,--output", output.file,
                                       "write the rows to FILE instead of standard output: whole or not at all "
                                       "(a new file beside it takes its place at the end of the run)"),
                  kOutputGroup)
        ->option_text("FILE");
    place.grouped(place.app.add_flag_callback("--no-header", [&output] { output.header = false; },
                                              "leave out the header row of the table and of CSV"),
                  kOutputGroup);
    place.grouped(place.app.add_flag("--only-failures", output.only_failures,
                                     "write only the rows of designations that did not convert (the exit "
                                     "status counts them all the same)"),
                  kOutputGroup);
}

void add_input_file_option(const Place& place, InputOptions& input) {
    place.grouped(place.app.add_option("-i,--input", input.input_file,
                                       "read them from FILE, one per line ('-': standard input). Lines end in "
                                       "LF or CRLF; a file is UTF-8, or UTF-16 when it starts with a byte order "
                                       "mark. Blank lines and lines whose first non-blank character is # are "
                                       "skipped: no row, no failure"),
                  kInputGroup)
        ->option_text("FILE");
    place.grouped(place.app.add_option("--column", input.column,
                                       "FILE is CSV with a header row: take the designations from column N "
                                       "(from 1) or the column named NAME; the other columns follow the "
                                       "command's in JSON and CSV output"),
                  kInputGroup)
        ->option_text("N|NAME");
    place.grouped(place.app.add_flag("--all-lines", input.every_line,
                                     "read blank lines and # lines of a file as designations too, for a code "
                                     "generator that accepts them"),
                  kInputGroup);
}

void add_prefix_option(const Place& place, InputOptions& input) {
    place.grouped(place.app.add_option("--prefix", input.prefix,
                                       "a number prefix for the designations given as arguments: each is sent "
                                       "as N<TAB>designation (in files write the TAB itself)"),
                  kInputGroup)
        ->check(int32_number())
        ->option_text("N");
}

void add_conversion_options(const Place& place, ConversionOptions& conversion) {
    auto* detail = place.grouped(place.app.add_flag("--detail", conversion.detail, "the detail conversion"),
                                 kConversionGroup);
    auto* ex = place.grouped(place.app.add_flag("--ex", conversion.ex,
                                                "the EX operation: bit devices at any address"),
                             kConversionGroup);
    detail->excludes(ex);
    place.grouped(place.app.add_flag("--no-range-check", conversion.no_range_check,
                                     "the variant without range checks"),
                  kConversionGroup);
    place.grouped(place.app.add_option("--points", conversion.points,
                                       "the point count handed to the conversion, any signed 32-bit number; -1 "
                                       "(the default) for none"),
                  kConversionGroup)
        ->check(int32_number())
        ->option_text("N");
}

// What add_batch_command() needs to register one command. The two flags at the end decide whether
// the command gets --prefix and the conversion options.
struct BatchCommandInfo {
    const char* name;
    BatchCommand command;
    const char* description;
    const char* argument; // the name of the positional arguments
    const char* what;     // and what they are
    bool prefix;
    bool conversion_options;
};

// A new batch command needs a row here and a case in run_batch_command(). The --radix option is
// not described in the table: add_batch_command() adds it for BatchCommand::Radix.
constexpr BatchCommandInfo kBatchCommands[] = {
    {"convert", BatchCommand::Convert,
     "Convert designations into device records: DeviceConvert kinds 0, 1 (--detail), 10 (--no-range-check), "
     "11 (--detail --no-range-check); DeviceConvertEX kinds 0 (--ex) and 10 (--ex --no-range-check).",
     "DESIGNATION", "device designations, such as D100, U3E0\\G10 or ER2\\R5", true, true},
    {"check", BatchCommand::Check,
     "Check-convert designations: the canonical type text, radix, access size and address word "
     "(DeviceCheckConvert; --ex DeviceCheckConvertEX; --no-range-check the NoRangeCheck twins).",
     "DESIGNATION", "device designations", true, true},
    {"size", BatchCommand::Size, "Convert designations with DeviceSizeCheckConvert into a DevCode record.",
     "DESIGNATION", "device designations", true, false},
    {"text", BatchCommand::Text,
     "Turn device records back into text (DeviceConvert kind 3). A record is 20 hex digits (DevCode) or 32 "
     "(EDevCode), bytes in memory order; blanks, ':' and '-' between them are ignored. A line of kxcpu's own "
     "JSON Lines or CSV output gives its record.",
     "RECORD", "records in hex", false, false},
    {"radix", BatchCommand::Radix, "Convert digit strings to numbers with RadixConvert.", "DIGITS", "digit strings",
     false, false},
};

// The options that several commands take, for the check of those given
// before the command.
struct ExcludingPair {
    // Two options that may not be used together, by their long names with the dashes.
    const char* first;
    const char* second;
};
// Has to match the excludes() calls above. CLI11 checks those within one CLI::App only, so kxcpu
// --json convert D100 --csv gets through the parser and is caught by this list.
constexpr ExcludingPair kExcludingPairs[] = {
    {"--json", "--csv"}, {"--detail", "--ex"}, {"--parameters", "--device-points"}};

// CLI11 stores long names without their dashes, so they are put back: -i,--input gives --input. An
// option without a long name, such as a positional one, gives the name CLI11 shows for it.
std::string long_name(const CLI::Option& option) {
    return option.get_lnames().empty() ? option.get_name() : "--" + option.get_lnames().front();
}

// An option by name. Not App::get_option_no_throw: that is noexcept, yet
// allocates, so running out of memory there would end the program.
const CLI::Option* option_named(const CLI::App& app, const std::string& name) {
    // check_name() takes a name with its dashes and matches short and long forms, so both -i and
    // --input find the same option.
    for (const CLI::Option* option : app.get_options())
        if (option->check_name(name)) return option;
    return nullptr;
}

// An option the command does not have counts as 0, so callers can ask about it without checking
// first.
std::size_t count_of(const CLI::App& app, const std::string& name) {
    const CLI::Option* option = option_named(app, name);
    return option == nullptr ? 0 : option->count();
}

// The filter matters although it accepts everything: with a filter CLI11 goes through all
// registered commands, without one it returns only those that were parsed.
std::vector<const CLI::App*> commands_of(const CLI::App& app) {
    return app.get_subcommands([](const CLI::App*) { return true; });
}

// The candidates for a suggestion after a mistyped command, and the list shown when no command was
// given.
std::vector<std::string> command_names(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::App* command : commands_of(app)) names.push_back(command->get_name());
    return names;
}

// The match is exact, including case. The pointer belongs to the parser; null means there is no
// such command.
const CLI::App* command_named(const CLI::App& app, std::string_view name) {
    for (const CLI::App* command : commands_of(app))
        if (command->get_name() == name) return command;
    return nullptr;
}

// The candidates for a suggestion after a mistyped option. Only long names are listed, so
// positional arguments drop out.
std::vector<std::string> option_names(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

// The command line, parsed into CommandOptions.
class CommandLine {
public:
    CommandLine();
    // The exit status; help, --version and usage errors are handled here.
    int run(int argc, const char* const* argv);

private:
    // The add_ functions run once each from the constructor, except this one, which runs once for
    // each row of kBatchCommands.
    void add_batch_command(const BatchCommandInfo& info);
    void add_info_and_models();
    void add_conform();
    void add_registry();
    void add_help();
    void add_options_before_command();

    // The first argument that names no option nor an option's value, or null.
    const char* command_word(int argc, const char* const* argv) const;
    // Throws CLI::ValidationError for an option before the command that the
    // command does not take, or one given on both sides.
    void check_options_before(const CLI::App& command) const;
    int help(const std::string& name) const;
    int usage_error(const std::string& message, const CLI::App* command) const;
    std::string parse_error_message(const CLI::ParseError& error, const CLI::App* command, const char* word) const;
    int dispatch();

    CLI::App app_;
    // The parser holds references to this member, to cpu_type_ and to help_topic_, so a
    // CommandLine has to stay where it was built.
    CommandOptions options_;
    // The text of --cpu-type, filled with the default before the parse.
    std::string cpu_type_;
    // Filled by add_batch_command(); dispatch() uses it to get from the parsed command back to its
    // BatchCommand.
    std::vector<std::pair<CLI::App*, BatchCommand>> batch_;
    // This and the pointers below are owned by app_. They serve to recognise which command was
    // parsed.
    CLI::App* info_ = nullptr;
    CLI::App* models_ = nullptr;
    CLI::App* conform_ = nullptr;
    CLI::App* registry_ = nullptr;
    CLI::App* help_ = nullptr;
    // Empty when help was given no command, which asks for the program's help.
    std::string help_topic_;
};

CommandLine::CommandLine()
    : app_("kxcpu: convert PLC device designations with the KXCPU_PLC_VA plug-in, loaded as the engineering "
           "tool loads it.",
           "kxcpu") {
    // 16 characters are enough for 0x, up to eight digits of a 32-bit value and the terminating
    // NUL.
    char default_cpu_type[16];
    std::snprintf(default_cpu_type, sizeof default_cpu_type, "0x%04X", kDefaultCpuType);
    cpu_type_ = default_cpu_type;
    // A subcommand copies the formatter, the help flag and the Windows option setting from its
    // parent when it is created, so these calls have to come before the add_ functions below.
    app_.formatter(std::make_shared<HelpFormatter>());
    app_.set_help_flag("-h,--help", "show this help");
    app_.set_version_flag("--version", version_report,
                          "show the versions of kxcpu, the platform, and the plug-in and code generator library a "
                          "run loads, and exit");
    // The same options on every system: "/path" is a path, not "/option".
    app_.allow_windows_style_options(false);
    // Exactly one command. With none, the parse fails and run() words the message. Once one is
    // found, later command names are ordinary arguments, which is what lets kxcpu help convert
    // work.
    app_.require_subcommand(1);
    app_.footer(std::string("Options that several commands take (the set-up, input and output options) may "
                            "also stand before the command: kxcpu --json convert D100.\n") +
                kExitStatus);
    for (const BatchCommandInfo& info : kBatchCommands) add_batch_command(info);
    add_info_and_models();
    add_conform();
    add_registry();
    add_help();
    add_options_before_command();
}

void CommandLine::add_batch_command(const BatchCommandInfo& info) {
    CLI::App* command = app_.add_subcommand(info.name, info.description)->group("Commands");
    const Place place{*command};
    command->add_option(info.argument, options_.input.designations,
                        std::string(info.what) + "; '-' reads standard input, one per line. Without them "
                                                 "and without --input, standard input is read when it is not a "
                                                 "terminal (a pipe or a file)");
    add_input_file_option(place, options_.input);
    if (info.prefix) add_prefix_option(place, options_.input);
    if (info.conversion_options) add_conversion_options(place, options_.conversion);
    if (info.command == BatchCommand::Radix)
        place.grouped(command->add_option("--radix", options_.radix,
                                          "the radix handed to RadixConvert (default 10)"),
                      kConversionGroup)
            ->check(int32_number())
            ->option_text("N");
    add_setup_options(place, options_.setup, cpu_type_);
    add_format_options(place, options_.format);
    add_output_options(place, options_.output);
    command->footer(kExitStatus);
    batch_.emplace_back(command, info.command);
}

// info takes the whole set-up but no designations.
void CommandLine::add_info_and_models() {
    info_ = app_.add_subcommand("info", "Show the plug-in, the registry file and the lines it could not read, "
                                        "the code generator libraries it names and the one the CPU type selects, "
                                        "the handshake, the device check table size and the NOP code.")
                ->group("Commands");
    add_setup_options(Place{*info_}, options_.setup, cpu_type_);
    add_format_options(Place{*info_}, options_.format);
    info_->footer("Exit status: 0 the set-up is complete, 2 something is missing (the report says what).");
    models_ = app_.add_subcommand("models", "List the CPU objects --model can make and their limits.")
                  ->group("Commands");
    // models gets no set-up options, so kxcpu --model VA models is refused by
    // check_options_before().
    add_format_options(Place{*models_}, options_.format);
}

void CommandLine::add_conform() {
    conform_ = app_.add_subcommand(
                       "conform",
                       "Check a code generator library against the contract of kxcodegen.h before a host loads "
                       "it: its exports, lifecycle, conversions, kinds, ranges, NOP code and robustness, one row "
                       "per check. Loads the library directly: no plug-in, no registry.")
                   ->group("Commands");
    ConformOptions& conform = options_.conform;
    conform_->add_option("LIBRARY", conform.library, "the code generator library file")->required();
    const Place place{*conform_};
    add_generator_options(place, options_.setup, cpu_type_);
    place.grouped(conform_->add_option("--corpus", conform.corpus_file,
                                       "designations to check besides the built-in ones, one per line (a number "
                                       "prefix is split off and an ER address rewritten, as the plug-in does)"),
                  kInputGroup)
        ->option_text("FILE");
    place.grouped(conform_->add_flag("--sanitize", conform.sanitize,
                                     conform::kSanitizerRuntime
                                         ? "report AddressSanitizer and UndefinedBehaviorSanitizer findings in the "
                                           "probes, leaks included"
                                         : std::string("run the probes under the sanitizer runtime: ") +
                                               conform::kSanitizerUnavailable),
                  kProbeGroup);
    place.grouped(conform_->add_option("--timeout", conform.timeout_seconds,
                                       "seconds a probe may stay in one call before it counts as hung (default 5, "
                                       "at most a day)"),
                  kProbeGroup)
        ->check(time_limit())
        ->option_text("SECONDS");
    place.grouped(conform_->add_option("--deadline", conform.deadline_seconds,
                                       "seconds the whole run may take; the checks not reached by then are not run "
                                       "and the run fails (default 300, at most a day)"),
                  kProbeGroup)
        ->check(time_limit())
        ->option_text("SECONDS");
    place.grouped(conform_->add_option("--only", conform.only,
                                       "run only these groups of checks, by name: lifecycle, speed, text, kinds, "
                                       "ranges, nop, empty_text, longest_text, unpaired_surrogates, "
                                       "single_characters, records (the exports are always checked)")
                      ->delimiter(','),
                  kProbeGroup)
        ->option_text("GROUP,...");
    add_format_options(place, options_.format);
    conform_->add_option("--probe", conform.probe)->group("");
    conform_->add_option("--probe-from", conform.probe_from)->group("");
    conform_->footer("Exit status: 0 no check failed (warnings may be reported), 1 a check failed (a library that "
                     "cannot be loaded included), 2 a usage error, or conform itself failed (out of memory, say).");
}

void CommandLine::add_registry() {
    RegistryFileOptions& registry = options_.registry_file;
    registry_ = app_.add_subcommand("registry", "Write the .reg file that registers a code generator library of an "
                                                "install tree (the reference one unless --generator names another) "
                                                "under the three generator keys, as cmake --install writes it: for "
                                                "a copied or moved install, or a library of your own.")
                    ->group("Commands");
    registry_->add_option("--write", registry.write, "the registry file to write")->required()->option_text("FILE");
    registry_->add_option("--install-root", registry.install_root,
                          "the install tree: its prefix (on Windows the folder of kxcpu.exe); default: the tree of "
                          "this kxcpu")
        ->option_text("DIR");
    registry_->add_option("--generator", registry.generator,
                          "the library's file name in the tree's CodeGenerator/ folder, under every generator key "
                          "(default: the reference generator)")
        ->option_text("NAME");
    registry_->add_option("--pkt", registry.pkt_generator, "another library under the PKT key (default: --generator)")
        ->option_text("NAME");
    registry_->add_option("--tl", registry.tl_generator, "another library under the TL key (default: --generator)")
        ->option_text("NAME");
    registry_->footer("Exit status: 0 written, 2 the file cannot be written, or a usage error.");
}

// help is parsed like any other command, but run() answers it; dispatch() has no branch for it.
void CommandLine::add_help() {
    help_ = app_.add_subcommand("help", "Show this help, or a command's: kxcpu help convert.")->group("Commands");
    help_->add_option("COMMAND", help_topic_, "the command whose options to show");
}

void CommandLine::add_options_before_command() {
    const Place place{app_, true};
    add_input_file_option(place, options_.input);
    add_prefix_option(place, options_.input);
    add_conversion_options(place, options_.conversion);
    add_setup_options(place, options_.setup, cpu_type_);
    add_format_options(place, options_.format);
    add_output_options(place, options_.output);
}

// Finds the command before CLI11 parses, so that a mistyped one gets a message with a suggestion.
// In --model VA convert, the value VA is skipped and convert is returned; in --json convert, the
// flag takes no value and nothing is skipped.
const char* CommandLine::command_word(int argc, const char* const* argv) const {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // After -- the next argument is taken as the word even if it starts with a dash.
        if (argument == "--") return i + 1 < argc ? argv[i + 1] : nullptr;
        // A lone - is a word, not an option.
        if (argument.empty() || argument[0] != '-' || argument == "-") return argv[i];
        // Cuts off =value so that the option is found by its name; the length comparison below
        // then tells that the value is already included.
        const std::string name = argument.substr(0, argument.find('='));
        const CLI::Option* option = option_named(app_, name);
        // An option's value follows it unless it is written --name=value.
        if (option != nullptr && option->get_items_expected_max() != 0 && name.size() == argument.size()) ++i;
    }
    return nullptr;
}

// Runs after the parse, when the counts on both sides are known. What it throws is caught in run()
// and reported like the parser's own errors.
void CommandLine::check_options_before(const CLI::App& command) const {
    for (const CLI::Option* option : app_.get_options()) {
        // Options that were not given need no check, and --help and --version belong to the
        // program, not to a command.
        if (option->count() == 0 || option == app_.get_help_ptr() || option == app_.get_version_ptr()) continue;
        const std::string name = long_name(*option);
        const CLI::Option* own = option_named(command, name);
        // Example: kxcpu --detail size D100 ends here, as size has no conversion options.
        if (own == nullptr)
            throw CLI::ValidationError(name + " is not an option of " + command.get_name());
        // Both registrations write to the same field, so one value would silently replace the
        // other.
        if (own->count() != 0)
            throw CLI::ValidationError(name + " is given both before and after " + command.get_name());
    }
    for (const ExcludingPair& pair : kExcludingPairs) {
        // Adds the counts of both sides, so that a pair is caught wherever its two options stand.
        if (count_of(app_, pair.first) + count_of(command, pair.first) != 0 &&
            count_of(app_, pair.second) + count_of(command, pair.second) != 0)
            throw CLI::ValidationError(std::string(pair.first) + " excludes " + pair.second);
    }
}

// An empty name means the program itself. The command is looked up among all registered ones,
// since kxcpu help convert parses only help and not convert.
int CommandLine::help(const std::string& name) const {
    const CLI::App* command = name.empty() ? &app_ : command_named(app_, name);
    if (command == nullptr) {
        return usage_error(with_suggestion("no command " + name, name, command_names(app_)), nullptr);
    }
    // Not App::help, which shows the help of the command parsed instead.
    const std::string text = command->get_formatter()->make_help(
        command, command == &app_ ? "kxcpu" : "kxcpu " + command->get_name(), CLI::AppFormatMode::Normal);
    // The result is not checked here: standard_output_written() finds a failed write at the end of
    // the run.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kAllConverted;
}

// The second line of the message points to the help of the command, or to the list of commands
// when none is known. Returns the status so that callers can end with it directly.
int CommandLine::usage_error(const std::string& message, const CLI::App* command) const {
    const std::string where = command == nullptr || command == &app_ ? "`kxcpu help` lists the commands"
                                                                     : "`kxcpu help " + command->get_name() +
                                                                           "` lists its options";
    print_message(message + "\n" + where);
    return kSetupFailed;
}

int CommandLine::run(int argc, const char* const* argv) {
    const char* word = command_word(argc, argv);
    if (word != nullptr && command_named(app_, word) == nullptr) {
        return usage_error(with_suggestion("no command " + std::string(word), word, command_names(app_)), nullptr);
    }
    const CLI::App* command = nullptr;
    try {
        app_.parse(argc, argv);
        for (const CLI::App* parsed : app_.get_subcommands()) command = parsed;
        if (command != nullptr) check_options_before(*command);
    } catch (const CLI::CallForHelp&) {
        for (const CLI::App* parsed : app_.get_subcommands()) command = parsed;
        // `kxcpu help` alone is the program's help.
        if (command == help_) return help(help_topic_);
        return help(command == nullptr ? std::string() : command->get_name());
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return kAllConverted;
    } catch (const CLI::ParseError& error) {
        for (const CLI::App* parsed : app_.get_subcommands()) command = parsed;
        return usage_error(parse_error_message(error, command, word), command);
    }
    options_.setup.cpu_type = parse_cpu_type(cpu_type_).value_or(kDefaultCpuType);
    if (command == help_) return help(help_topic_);
    return dispatch();
}

// What CLI11 found wrong, in kxcpu's words.
std::string CommandLine::parse_error_message(const CLI::ParseError& error, const CLI::App* command,
                                             const char* word) const {
    const std::string text = error.what();
    if (command == nullptr && word == nullptr)
        return "a command is required: " + CLI::detail::join(command_names(app_), ", ");
    if (command == nullptr)
        return std::string("the command goes before --, which ends the options: kxcpu ") + word + " -- ...";
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        const std::vector<std::string> unexpected = command->remaining();
        if (unexpected.empty()) return text;
        const std::string& first = unexpected.front();
        if (first.size() > 1 && first.starts_with('-')) {
            const std::string name = first.substr(0, first.find('='));
            return with_suggestion("no option " + name + " in " + command->get_name(), name, option_names(*command));
        }
        return command->get_name() + " takes no argument " + first;
    }
    // "--points: 1 required INT missing"
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && text.starts_with('-'))
        return text.substr(0, text.find(':')) + " needs a value";
    return text;
}

int CommandLine::dispatch() {
    try {
        if (app_.got_subcommand(models_)) return run_models(options_);
        if (app_.got_subcommand(conform_)) return run_conform(options_);
        if (app_.got_subcommand(info_)) return run_info(options_);
        if (app_.got_subcommand(registry_)) return run_registry(options_);
        for (const auto& [command, which] : batch_) {
            if (!app_.got_subcommand(command)) continue;
            if (options_.input.designations.empty() && options_.input.input_file.empty()) {
                if (system::standard_input_is_terminal())
                    return usage_error("no designations given: name them as arguments, pipe them in, or give "
                                       "--input FILE",
                                       command);
                options_.input.input_file = "-";
            }
            return run_batch_command(which, options_);
        }
    } catch (const UsageError& error) {
        for (const auto& [command, which] : batch_)
            if (app_.got_subcommand(command)) return usage_error(error.what(), command);
        return usage_error(error.what(), nullptr);
    } catch (const SetupError& error) {
        print_message(error.what());
    } catch (const std::bad_alloc&) {
        print_message("out of memory");
    } catch (const std::exception& error) {
        // What the system refused that no step above turned into words of its own.
        print_message(error.what());
    }
    return kSetupFailed;
}

}  // namespace

// Accepts digits only: no sign, blank or suffix. 0x0201 gives 513 and 513 gives the same, while
// -1, 12ab and 4294967296, which exceeds 32 bits, give nullopt.
std::optional<std::uint32_t> parse_cpu_type(std::string_view text) noexcept {
    int base = 10;
    // 0x with nothing after it is not taken as a prefix: it is read as decimal, stops at the x and
    // is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops quietly at the first character that does not fit, so the end has to be
    // compared as well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace {

// Help and --version are written through stdio, whose failure shows only
// when it is flushed (a full disk, a closed pipe). False, with the reason on
// standard error, when the output was not written.
bool standard_output_written() {
    // The error flag is tested too: an earlier write may have failed even though this flush
    // succeeds.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "kxcpu: writing the output failed: %s\n", std::strerror(errno));
    return false;
}

}  // namespace

int run(int argc, const char* const* argv) {
    // Building and running the parser allocates too (--version reads files
    // and the registry while parsing): running out of memory anywhere ends
    // the run with one message.
    try {
        CommandLine command_line;
        const int status = command_line.run(argc, argv);
        return standard_output_written() ? status : kSetupFailed;
    } catch (const std::bad_alloc&) {
        print_message("out of memory");
        return kSetupFailed;
    } catch (const std::exception& error) {
        print_message(error.what());
        return kSetupFailed;
    }
}

}  // namespace kxcli
