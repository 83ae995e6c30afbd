// The replaced global operators new and delete; see failing_allocator.hpp.
#include "failing_allocator.hpp"

#include <cstdlib>
#include <new>

namespace {

// Routes the replaced forms of operator new and delete through one allocating and one releasing
// function that share a single state. Constructing a FailingAllocation arms a countdown in that
// state; each request made while it is armed lowers it, and the request that finds it at zero
// fails. Successful requests raise the live count and releases lower it, whether or not a
// countdown is armed.
struct Countdown {
    bool armed = false;
    bool failed = false;
    std::size_t remaining = 0;  // allocations to let through before the failing one
    std::size_t live = 0;
};
// Constant initialization makes the state ready before any dynamic initializer that already calls
// operator new.
constinit Countdown countdown;

void* allocate(std::size_t size, std::size_t alignment) noexcept {
    if (countdown.armed) {
        if (countdown.remaining == 0) {
            // Disarming here limits the failure to one request: with n = 2, two requests lower
            // remaining to 1 and then 0, the third gets null, and the fourth goes through as
            // usual.
            countdown.armed = false;
            countdown.failed = true;
            return nullptr;
        }
        --countdown.remaining;
    }
    // malloc(0) may return null, which allocate_or_throw would turn into std::bad_alloc.
    if (size == 0) size = 1;
    void* p = nullptr;
    // kPlain is 0, so the forms without an alignment take the malloc branch.
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else if (posix_memalign(&p, alignment, size) != 0) {
        p = nullptr;
    }
    if (p != nullptr) ++countdown.live;
    return p;
}

void release(void* p) noexcept {
    // Deleting null is legal and was never counted; lowering the unsigned count for it could wrap.
    if (p == nullptr) return;
    --countdown.live;
    // free accepts memory from both malloc and posix_memalign, so the delete forms can ignore size
    // and alignment.
    std::free(p);
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
    if (void* p = allocate(size, alignment)) return p;
    throw std::bad_alloc();
}

constexpr std::size_t kPlain = 0;

}  // namespace

namespace kxtest {

std::size_t live_allocations() noexcept { return countdown.live; }

// Restarts the shared countdown but leaves the live count running.
FailingAllocation::FailingAllocation(std::size_t n) noexcept {
    countdown.armed = true;
    countdown.failed = false;
    countdown.remaining = n;
}

FailingAllocation::~FailingAllocation() { countdown.armed = false; }

bool FailingAllocation::failed() const noexcept { return countdown.failed; }

}  // namespace kxtest

// clang-format off
void* operator new(std::size_t size) { return allocate_or_throw(size, kPlain); }
void* operator new[](std::size_t size) { return allocate_or_throw(size, kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate_or_throw(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate_or_throw(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate(size, static_cast<std::size_t>(a)); }

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
// clang-format on
