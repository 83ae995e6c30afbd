// Allocations counted: the program that links allocation_count.cpp replaces
// the global operator new, which also serves the task memory of the plug-in,
// the platform library and the generator loaded into it (host strings
// included).
#ifndef KXCPU_BENCH_ALLOCATION_COUNT_HPP
#define KXCPU_BENCH_ALLOCATION_COUNT_HPP

#include <cstddef>

namespace kxbench {

// Allocations made in the process so far.
std::size_t allocations() noexcept;

// Allocations per run of op.run(), over runs runs after a few to warm up.
template <class Op>
double allocations_per_run(Op& op, int runs) {
    for (int i = 0; i < 10; ++i) op.run();
    const std::size_t before = allocations();
    for (int i = 0; i < runs; ++i) op.run();
    return static_cast<double>(allocations() - before) / runs;
}

}  // namespace kxbench

#endif  // KXCPU_BENCH_ALLOCATION_COUNT_HPP
