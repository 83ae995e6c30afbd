// kxcpu against a plain loop over the library, on the same million lines and
// in the same run: how many times the time of the loop a batch takes, per
// command and output format. For information; nothing here is a gate.
//     <build>/bin/kxcpu_cli_ratio [lines]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "cli_batches.hpp"

namespace kxbench {
namespace {

constexpr int kRounds = 5; // the fastest round counts

double seconds_of(const std::function<void()>& run) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

int run(std::size_t line_count) {
    const PluginHost host;
    const LineFile file(line_count);
    std::printf("kxcpu against a loop over the library, %zu lines of the corpus (fastest of %d rounds)\n",
                line_count, kRounds);
    std::printf("  %-8s %-6s %10s %10s %7s\n", "command", "format", "kxcpu (s)", "loop (s)", "ratio");
    for (const CliCommand command : {CliCommand::Convert, CliCommand::Check}) {
        for (const CliFormat& format : kCliFormats) {
            // The loop again beside each format, so that both see the machine alike.
            const double loop = seconds_of([&] { library_loop(host, command, file.lines()); });
            const double cli = seconds_of([&] { cli_batch(host, command, format.format, file.path()); });
            std::printf("  %-8s %-6s %10.3f %10.3f %7.2f\n", command == CliCommand::Check ? "check" : "convert",
                        format.name, cli, loop, cli / loop);
        }
    }
    return 0;
}

}  // namespace
}  // namespace kxbench

int main(int argc, char** argv) {
    const std::size_t lines = argc > 1 ? std::stoul(argv[1]) : 1000000;
    return kxbench::run(lines);
}
