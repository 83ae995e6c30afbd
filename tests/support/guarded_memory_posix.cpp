/*
 * Maps two adjacent pages and takes all access from the second, so that end() is the boundary
 * between them and both are unmapped together.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

#include "support/guarded_memory.hpp"

namespace kx::test {

GuardedMemory::GuardedMemory() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<std::uint8_t*>(p);
    mprotect(base_ + page_, page_, PROT_NONE);
}

GuardedMemory::~GuardedMemory() { munmap(base_, 2 * page_); }

}  // namespace kx::test
