// An output file descriptor that discards what is written to it, for timing
// kxcpu's writers without a terminal or a disk in the way.
#ifndef KXCPU_BENCH_NULL_OUTPUT_HPP
#define KXCPU_BENCH_NULL_OUTPUT_HPP

namespace kxbench {

// Opened once, kept for the process.
int null_output();

}  // namespace kxbench

#endif  // KXCPU_BENCH_NULL_OUTPUT_HPP
