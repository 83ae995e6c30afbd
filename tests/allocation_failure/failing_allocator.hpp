// The test executable replaces every global operator new and delete (plain,
// nothrow, array, aligned, sized) with a malloc-based allocator that counts
// live allocations and can make one chosen allocation fail. The replacement
// also serves the plug-in, libkxplatform (task memory included) and the fake
// code generator libraries loaded into the process. Being malloc-based, it
// stays visible to LeakSanitizer in the sanitizer build.
//
// Single-threaded use only, like the rest of the test.
#ifndef KX_TESTS_ALLOCATION_FAILURE_FAILING_ALLOCATOR_HPP
#define KX_TESTS_ALLOCATION_FAILURE_FAILING_ALLOCATOR_HPP

#include <cstddef>

namespace kxtest {

// Allocations made through operator new and not yet deleted.
std::size_t live_allocations() noexcept;

// While it lives, allocation number n (0 is the first one after construction)
// fails: a throwing operator new throws std::bad_alloc, a nothrow one answers
// null. Every other allocation succeeds.
class FailingAllocation {
public:
    explicit FailingAllocation(std::size_t n) noexcept;
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // The chosen allocation was reached (and failed).
    bool failed() const noexcept;
};

}  // namespace kxtest

#endif  // KX_TESTS_ALLOCATION_FAILURE_FAILING_ALLOCATOR_HPP
