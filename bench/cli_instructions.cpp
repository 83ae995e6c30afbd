// Instructions per line of kxcpu's batches, counted with callgrind: each
// command and output format on the same lines as a plain loop over the
// library, and kxcpu's own part, the batch less the loop. Unlike the times
// of kxcpu_cli_ratio these do not move when the machine is busy, or when the
// library gets faster. For information; nothing here is a gate.
//     <build>/bin/kxcpu_cli_instructions   (runs itself under valgrind)
#include <cstdio>
#include <exception>
#include <string>

#include "callgrind_counts.hpp"
#include "cli_batches.hpp"

namespace kxbench {
namespace {

constexpr std::string_view kMeasureArgument = "--measure";
constexpr std::size_t kLines = 110000;     // 10000 times the corpus
constexpr std::size_t kWarmUpLines = 110;

const char* name_of(CliCommand command) { return command == CliCommand::Check ? "check" : "convert"; }
std::string loop_label(CliCommand command) { return std::string("loop.") + name_of(command); }
std::string batch_label(CliCommand command, const CliFormat& format) {
    return std::string(name_of(command)) + "." + format.name;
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

int measure() {
    const PluginHost host;
    const LineFile warm_up(kWarmUpLines);
    const LineFile file(kLines);
    for (const CliCommand command : {CliCommand::Convert, CliCommand::Check}) {
        library_loop(host, command, warm_up.lines());
        count_once(loop_label(command), [&] { library_loop(host, command, file.lines()); });
        for (const CliFormat& format : kCliFormats) {
            cli_batch(host, command, format.format, warm_up.path());
            count_once(batch_label(command, format),
                       [&] { cli_batch(host, command, format.format, file.path()); });
        }
    }
    return 0;
}

int report(const std::string& program) {
    const InstructionCounts counts =
        run_under_callgrind(KXCPU_BENCH_VALGRIND, program, std::string(kMeasureArgument), kLines);

    std::printf("Instructions per line (callgrind, %zu lines of the corpus)\n", kLines);
    std::printf("  %-8s %-6s %8s %8s %12s\n", "command", "format", "kxcpu", "loop", "kxcpu's part");
    for (const CliCommand command : {CliCommand::Convert, CliCommand::Check}) {
        const double loop = counts.at(loop_label(command));
        for (const CliFormat& format : kCliFormats) {
            const double batch = counts.at(batch_label(command, format));
            std::printf("  %-8s %-6s %8.0f %8.0f %12.0f\n", name_of(command), format.name, batch, loop, batch - loop);
        }
    }
    return 0;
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
