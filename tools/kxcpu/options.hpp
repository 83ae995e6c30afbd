// What the command line asks for, as plain data.
#ifndef KXCPU_CLI_OPTIONS_HPP
#define KXCPU_CLI_OPTIONS_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kxcli {

enum class OutputFormat { Table, Json, Csv };

// The CPU type used when --cpu-type is not given: outside the PKT and TL
// classes, so it selects the main code generator library.
inline constexpr std::uint32_t kDefaultCpuType = 0x0201;

// Where the plug-in, registry and parameter block come from, and the object.
struct SetupOptions {
    std::string model = "VA";
    std::uint32_t cpu_type = kDefaultCpuType;
    std::string parameters_file; // a binary parameter block
    std::string device_points;   // or its text form, "D=12288,M=8192"
    std::string plugin;          // --plugin; empty: KXCPU_PLUGIN, then ../lib
    std::string registry;        // --registry; empty: the platform's default
};

// The designations of a batch command.
struct InputOptions {
    std::vector<std::string> designations; // "-" stands for standard input
    std::string input_file;                // --input; "-" is standard input
    std::optional<std::int32_t> prefix;    // --prefix: "N<TAB>" before each argument
    bool every_line = false;               // --all-lines: blank and '#' lines are designations too
    std::string column = {};               // --column N|NAME: --input is CSV with a header row
};

// convert and check.
struct ConversionOptions {
    bool detail = false;
    bool ex = false;
    bool no_range_check = false;
    std::int32_t points = -1; // -1: none
};

// conform: the code generator library to check.
struct ConformOptions {
    std::string library;
    std::string corpus_file;      // --corpus: designations besides the built-in ones
    bool sanitize = false;        // --sanitize: report sanitizer findings, leaks included
    double timeout_seconds = 5.0; // --timeout: a probe that stays silent longer hangs
    double deadline_seconds = 300.0; // --deadline: for the whole run
    std::vector<std::string> only;   // --only: the groups of checks to run; empty: all
    // A probe: one group of checks, from one case on, run by kxcpu conform
    // in a child process of its own (hidden options).
    std::string probe;
    std::size_t probe_from = 0;
};

// registry: the .reg file to write for an install tree.
struct RegistryFileOptions {
    std::string write;        // --write FILE
    std::string install_root; // --install-root DIR; empty: the tree of the running kxcpu
    std::string generator;     // --generator NAME; empty: the reference generator
    std::string pkt_generator; // --pkt NAME; empty: as --generator
    std::string tl_generator;  // --tl NAME; empty: as --generator
};

// Where and what a batch command writes.
struct OutputOptions {
    std::string file;           // -o: written whole or not at all; empty: standard output
    bool header = true;         // --no-header: the table's and CSV's header row left out
    bool only_failures = false; // --only-failures: the rows of lines that did not convert
};

struct CommandOptions {
    SetupOptions setup;
    RegistryFileOptions registry_file;
    ConformOptions conform;
    InputOptions input;
    ConversionOptions conversion;
    std::int32_t radix = 10;
    OutputFormat format = OutputFormat::Table;
    OutputOptions output;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_OPTIONS_HPP
