// kxcpu's instruction gate: instructions per line of kxcpu's batches,
// counted with callgrind, against the plain C loop of plain_loop.c on the
// same lines, for convert and check in the three output formats. The loop
// writes the same bytes (checked first, outside valgrind); kxcpu may cost at
// most kMaxRatio times the loop's instructions. Counts, unlike times, repeat
// from run to run and do not move with the machine's load.
//     <build>/bin/kxcpu_cli_instructions   (runs itself under valgrind)
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "callgrind_counts.hpp"
#include "cli_batches.hpp"

namespace kxbench {
namespace {

constexpr double kMaxRatio = 1.3;
constexpr std::string_view kMeasureArgument = "--measure";
constexpr std::size_t kLines = 110000;     // 10000 times the corpus
constexpr std::size_t kWarmUpLines = 110;
constexpr std::size_t kCompareLines = 2200; // two blocks of the table and more
constexpr CliCommand kCommands[] = {CliCommand::Convert, CliCommand::Check};

const char* name_of(CliCommand command) { return command == CliCommand::Check ? "check" : "convert"; }
std::string label(const char* side, CliCommand command, const CliFormat& format) {
    return std::string(side) + "." + name_of(command) + "." + format.name;
}

// Collection on for one run of work, dumped under label.
template <class Work>
void count_once(const std::string& label, Work&& work) {
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    work();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

struct Output {
    Output() : file(std::fopen("/dev/null", "wb")) {}
    ~Output() { std::fclose(file); }
    std::FILE* file;
};

int measure() {
    const PluginHost host;
    const LineFile warm_up(kWarmUpLines);
    const LineFile file(kLines);
    const Output null;
    for (const CliCommand command : kCommands) {
        for (const CliFormat& format : kCliFormats) {
            PlainBatch warm_loop(host, command, format, warm_up.path());
            warm_loop.run(null.file);
            PlainBatch loop(host, command, format, file.path());
            count_once(label("loop", command, format), [&] { loop.run(null.file); });
            cli_batch(host, command, format.format, warm_up.path(), fileno(null.file));
            count_once(label("kxcpu", command, format),
                       [&] { cli_batch(host, command, format.format, file.path(), fileno(null.file)); });
        }
    }
    return 0;
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The loop writes kxcpu's bytes, or its figures would compare unlike work.
bool loop_writes_the_same_bytes() {
    const PluginHost host;
    const LineFile lines(kCompareLines);
    const std::filesystem::path kxcpu_file = lines.path() + ".kxcpu";
    const std::filesystem::path loop_file = lines.path() + ".loop";
    bool same = true;
    for (const CliCommand command : kCommands) {
        for (const CliFormat& format : kCliFormats) {
            {
                std::FILE* out = std::fopen(kxcpu_file.string().c_str(), "wb");
                cli_batch(host, command, format.format, lines.path(), fileno(out));
                std::fclose(out);
            }
            {
                std::FILE* out = std::fopen(loop_file.string().c_str(), "wb");
                PlainBatch(host, command, format, lines.path()).run(out);
                std::fclose(out);
            }
            const std::string expected = contents(kxcpu_file), written = contents(loop_file);
            std::filesystem::remove(kxcpu_file);
            std::filesystem::remove(loop_file);
            if (expected == written) continue;
            std::size_t at = 0;
            while (at < expected.size() && at < written.size() && expected[at] == written[at]) ++at;
            const std::size_t line_start = expected.rfind('\n', at) == std::string::npos ? 0 : expected.rfind('\n', at) + 1;
            std::fprintf(stderr, "%s %s: the plain loop writes other bytes than kxcpu from byte %zu:\n  kxcpu: %s\n  loop:  %s\n",
                         name_of(command), format.name, at, expected.substr(line_start, 200).c_str(),
                         written.substr(line_start, 200).c_str());
            same = false;
        }
    }
    return same;
}

int report(const std::string& program) {
    if (!loop_writes_the_same_bytes()) return 1;
    const InstructionCounts counts =
        run_under_callgrind(KXCPU_BENCH_VALGRIND, program, std::string(kMeasureArgument), kLines);
    std::printf("Instructions per line (callgrind, %zu lines of the corpus), kxcpu against a plain C loop that "
                "writes the same bytes; at most %.2f times\n",
                kLines, kMaxRatio);
    std::printf("  %-8s %-6s %8s %8s %7s\n", "command", "format", "kxcpu", "loop", "ratio");
    bool within = true;
    for (const CliCommand command : kCommands) {
        for (const CliFormat& format : kCliFormats) {
            const double kxcpu = counts.at(label("kxcpu", command, format));
            const double loop = counts.at(label("loop", command, format));
            const double ratio = kxcpu / loop;
            within = within && ratio <= kMaxRatio;
            std::printf("  %-8s %-6s %8.0f %8.0f %7.2f%s\n", name_of(command), format.name, kxcpu, loop, ratio,
                        ratio <= kMaxRatio ? "" : "  OVER");
        }
    }
    return within ? 0 : 1;
}

}  // namespace
}  // namespace kxbench

int main(int argc, char** argv) {
    try {
        if (kxbench::under_valgrind()) return kxbench::measure();
        return kxbench::report(argc > 0 ? argv[0] : "kxcpu_cli_instructions");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kxcpu_cli_instructions: %s\n", e.what());
        return 2;
    }
}
