/*
 * Routes the global operators new and delete through one allocate and one deallocate built on
 * malloc, which keep process-wide counts of blocks and bytes in atomics. An allocation is first
 * counted as made, then put to the armed countdown, then to the byte limit, and only then asked of
 * malloc. FailAllocation and AllocationLimit hold no state of their own: they set these shared
 * variables and put them back when destroyed, so two guards of the same kind must not overlap. The
 * throwing operators differ from the nothrow ones only in turning a null into std::bad_alloc.
 */
#include "support/replaced_new.hpp"

#include <malloc.h>
#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <limits>
#include <new>

namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

std::atomic<long> live{0};
std::atomic<long> made{0};
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> peak_base{0};
std::atomic<long> until_failure{-1};  // counts down to the failing allocation; -1: none armed
std::atomic<bool> failed{false};
std::atomic<std::size_t> byte_limit{kNoLimit};
std::atomic<bool> limit_reached{false};

// Each allocation takes one from the count, and the one that finds 0 fails and leaves -1, so just
// one fails even when threads race. With n = 2, two allocations take it to 1 and 0 and succeed;
// the third fails. A lost exchange reloads n and tries again.
bool countdown_fails() noexcept {
    long n = until_failure.load();
    while (n >= 0) {
        if (until_failure.compare_exchange_weak(n, n - 1)) {
            if (n > 0) return false;
            failed = true;
            return true;
        }
    }
    return false;
}

void count_in(void* p) noexcept {
    ++live;
    // The atomic += answers the total right after this addition, so the peak is compared with a
    // value that was really reached.
    const std::size_t now = live_bytes += malloc_usable_size(p);
    std::size_t high = peak.load();
    // A failed exchange reloads high; the loop ends once another thread has stored a peak at least
    // as large.
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
}

void* allocate(std::size_t size, std::size_t alignment) noexcept {
    made.fetch_add(1, std::memory_order_relaxed);
    if (countdown_fails()) return nullptr;
    // operator new must answer a non-null pointer for size 0 too, while malloc(0) may answer null,
    // which would pass for a failure.
    if (size == 0) size = 1;
    const std::size_t limit = byte_limit.load();
    // Testing size > limit first keeps limit - size from wrapping. With a limit of 100 and a size
    // of 30, the allocation fails when more than 70 bytes are live.
    if (limit != kNoLimit && (size > limit || live_bytes.load() > limit - size)) {
        limit_reached = true;
        return nullptr;
    }
    void* p = nullptr;
    // malloc aligns for max_align_t only; larger alignments need posix_memalign. free takes both,
    // so deallocate needs no alignment.
    if (alignment <= alignof(std::max_align_t)) {
        p = malloc(size);
    } else if (posix_memalign(&p, alignment, size) != 0) {
        p = nullptr;
    }
    if (p != nullptr) count_in(p);
    return p;
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
    void* p = allocate(size, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void deallocate(void* p) noexcept {
    if (p == nullptr) return;
    --live;
    // The size must be read before free, and by the same measure count_in used, or live_bytes
    // would drift.
    live_bytes -= malloc_usable_size(p);
    free(p);
}

constexpr std::size_t kDefault = alignof(std::max_align_t);
std::size_t value(std::align_val_t a) { return static_cast<std::size_t>(a); }

}  // namespace

namespace kx::test {

long live_blocks() noexcept { return live.load(); }

long allocations_made() noexcept { return made.load(std::memory_order_relaxed); }

std::size_t peak_bytes() noexcept { return peak.load() - peak_base.load(); }

void reset_peak_bytes() noexcept {
    peak_base = live_bytes.load();
    peak = peak_base.load();
}

FailAllocation::FailAllocation(long n) noexcept {
    // Cleared before arming, so that a failure right after the next line is not wiped out.
    failed = false;
    until_failure = n;
}

FailAllocation::~FailAllocation() { until_failure = -1; }

bool FailAllocation::happened() const noexcept { return failed.load(); }

AllocationLimit::AllocationLimit(std::size_t bytes) noexcept {
    limit_reached = false;
    byte_limit = bytes;
}

AllocationLimit::~AllocationLimit() { byte_limit = kNoLimit; }

bool AllocationLimit::reached() const noexcept { return limit_reached.load(); }

}  // namespace kx::test

// clang-format off
void* operator new(std::size_t size) { return allocate_or_throw(size, kDefault); }
void* operator new[](std::size_t size) { return allocate_or_throw(size, kDefault); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kDefault); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kDefault); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate_or_throw(size, value(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate_or_throw(size, value(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate(size, value(a)); }
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate(size, value(a)); }

void operator delete(void* p) noexcept { deallocate(p); }
void operator delete[](void* p) noexcept { deallocate(p); }
void operator delete(void* p, std::size_t) noexcept { deallocate(p); }
void operator delete[](void* p, std::size_t) noexcept { deallocate(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { deallocate(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { deallocate(p); }
void operator delete(void* p, std::align_val_t) noexcept { deallocate(p); }
void operator delete[](void* p, std::align_val_t) noexcept { deallocate(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { deallocate(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { deallocate(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { deallocate(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { deallocate(p); }
// clang-format on
