/*
 * Commits two adjacent pages and bars access to the second, so that end() is the boundary between
 * them.
 */
#include <windows.h>

#include <stdexcept>

#include "support/guarded_memory.hpp"

namespace kx::test {

GuardedMemory::GuardedMemory() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    page_ = system.dwPageSize;
    void* p = VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr) throw std::runtime_error("VirtualAlloc failed");
    base_ = static_cast<std::uint8_t*>(p);
    DWORD previous = 0;
    VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &previous);
}

// MEM_RELEASE requires size 0 and frees both pages at once.
GuardedMemory::~GuardedMemory() { VirtualFree(base_, 0, MEM_RELEASE); }

}  // namespace kx::test
