/*
 * Funnels the replaced forms of new into allocate and those of delete into deallocate, so one live
 * count and one failure countdown cover them all. The throwing forms turn a null from allocate
 * into std::bad_alloc, while the nothrow forms hand it back. FailAllocation holds no state of its
 * own but arms the shared atomics, so a second one alive at the same time would overwrite the
 * first one's countdown.
 */
#include "counting_new.hpp"

#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace {

std::atomic<long> live{0};
std::atomic<long> until_failure{-1};  // counts down to the failing allocation; -1: none armed
std::atomic<bool> failed{false};

// Takes one step of the countdown per allocation: armed with 2, it goes 2, 1, 0, -1, so the third
// call fails and later ones pass.
bool should_fail() noexcept {
    long n = until_failure.load();
    while (n >= 0) {
        // A failed exchange reloads n, so two threads never take the same step.
        if (until_failure.compare_exchange_weak(n, n - 1)) {
            if (n > 0) return false;
            failed = true;
            return true;
        }
    }
    return false;
}

void* allocate(std::size_t size, std::size_t alignment) noexcept {
    if (should_fail()) return nullptr;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        // Zero bytes become 1, since malloc(0) may return null, which would pass for a failure.
        p = malloc(size == 0 ? 1 : size);
    } else if (posix_memalign(&p, alignment, size == 0 ? 1 : size) != 0) {
        p = nullptr;
    }
    if (p != nullptr) ++live;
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
    // free accepts blocks from malloc and posix_memalign alike, so the deletes can ignore size and
    // alignment.
    free(p);
}

constexpr std::size_t kDefault = alignof(std::max_align_t);
std::size_t value(std::align_val_t a) { return static_cast<std::size_t>(a); }

}  // namespace

namespace kx::test {

long live_blocks() noexcept { return live.load(); }

FailAllocation::FailAllocation(long n) noexcept {
    // Cleared before arming, or a failure on another thread in between would be wiped out.
    failed = false;
    until_failure = n;
}

FailAllocation::~FailAllocation() { until_failure = -1; }

bool FailAllocation::happened() const noexcept { return failed.load(); }

}  // namespace kx::test

void* operator new(std::size_t size) { return allocate_or_throw(size, kDefault); }
void* operator new[](std::size_t size) { return allocate_or_throw(size, kDefault); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kDefault); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kDefault); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate_or_throw(size, value(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate_or_throw(size, value(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, value(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, value(a));
}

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
