// Instructions per operation, counted by callgrind. The program runs itself
// under valgrind; there each measured loop runs with collection on and dumps
// its count under a label, and the first process reads the dumps back.
// Instruction counts, unlike times, repeat exactly from run to run.
#ifndef KXCPU_BENCH_CALLGRIND_COUNTS_HPP
#define KXCPU_BENCH_CALLGRIND_COUNTS_HPP

#include <valgrind/callgrind.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kxbench {

// Runs of each measured operation; the figure is their mean.
inline constexpr int kCountedRuns = 200;

inline bool under_valgrind() { return RUNNING_ON_VALGRIND != 0; }

// Under callgrind: op.run() a few times first (lazy binding, first-use
// caches), then kCountedRuns times with collection on; the count is dumped
// under label (no blanks). Elsewhere it does nothing.
template <class Op>
void count_instructions(const std::string& label, Op& op) {
    volatile std::uint32_t sink = 0;
    for (int i = 0; i < 10; ++i) sink = sink + op.run();
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < kCountedRuns; ++i) sink = sink + op.run();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

// Label -> instructions per run, from the dumps the runs wrote.
using InstructionCounts = std::map<std::string, double, std::less<>>;

// Runs `program argument` under callgrind with collection off at the start,
// dumps going to a fresh temporary folder, and reads them back, each count
// divided by runs. Throws std::runtime_error with valgrind's output when the
// run fails.
InstructionCounts run_under_callgrind(const std::string& valgrind, const std::string& program,
                                      const std::string& argument, double runs = kCountedRuns);

}  // namespace kxbench

#endif  // KXCPU_BENCH_CALLGRIND_COUNTS_HPP
