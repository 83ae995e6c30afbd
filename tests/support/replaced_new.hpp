// A replacement of every global operator new and delete (plain, array,
// nothrow, aligned, sized) for test programs that count allocations or make
// them fail. Linked into a program (kx::replaced_new), it also serves the
// plug-in, libkxplatform (task memory and strings included) and the
// generator libraries loaded into it: on ELF the symbol is resolved
// process-wide. It is malloc-based, so LeakSanitizer still sees every block
// in the sanitizer build. Built only where KX_REPLACED_NEW_REACHES_LIBRARIES.
#ifndef KX_TESTS_SUPPORT_REPLACED_NEW_HPP
#define KX_TESTS_SUPPORT_REPLACED_NEW_HPP

#include <cstddef>

namespace kx::test {

// Blocks allocated through operator new and not yet deleted.
long live_blocks() noexcept;
// Allocations made so far, failed ones included.
long allocations_made() noexcept;

// The most bytes live at once since the last reset_peak_bytes(), above what
// was live then; counted as the allocator hands them out (the rounding of
// malloc included).
std::size_t peak_bytes() noexcept;
void reset_peak_bytes() noexcept;

// While alive, allocation number n (0 = the next one) fails: a throwing
// operator new throws std::bad_alloc, a nothrow one answers null. Every
// other allocation succeeds.
class FailAllocation {
public:
    explicit FailAllocation(long n) noexcept;
    FailAllocation(const FailAllocation&) = delete;
    FailAllocation& operator=(const FailAllocation&) = delete;
    ~FailAllocation();

    // Whether the chosen allocation was reached (and so failed).
    bool happened() const noexcept;
};

// While alive, an allocation that would bring the live bytes above the limit
// fails, so that a runaway use of memory ends in std::bad_alloc at once
// instead of exhausting the machine.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes) noexcept;
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
    ~AllocationLimit();

    // Whether an allocation failed for the limit.
    bool reached() const noexcept;
};

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_REPLACED_NEW_HPP
