// Preloaded into a kxcpu process (LD_PRELOAD): the operator new of the whole
// process, which throws std::bad_alloc at the allocation numbered
// $KX_FAIL_NEW (from 0), counted from the start of the process, before main.
#include <cstdlib>
#include <new>

namespace {

long failing_allocation() {
    static const long n = [] {
        const char* value = std::getenv("KX_FAIL_NEW");
        return value != nullptr ? std::atol(value) : -1;
    }();
    return n;
}

long allocations = 0;

void* allocate(std::size_t size) {
    if (allocations++ == failing_allocation()) throw std::bad_alloc();
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
