// Memory that ends at a page nobody may touch: a read past the end of a
// buffer placed right before it faults. guarded_memory_posix.cpp and
// guarded_memory_win32.cpp implement it.
#ifndef KX_TESTS_SUPPORT_GUARDED_MEMORY_HPP
#define KX_TESTS_SUPPORT_GUARDED_MEMORY_HPP

#include <cstddef>
#include <cstdint>

namespace kx::test {

class GuardedMemory {
public:
    GuardedMemory();  // throws std::runtime_error
    ~GuardedMemory();
    GuardedMemory(const GuardedMemory&) = delete;
    GuardedMemory& operator=(const GuardedMemory&) = delete;

    // The first byte that cannot be read; a page of readable bytes lies
    // before it.
    std::uint8_t* end() const { return base_ + page_; }

private:
    std::uint8_t* base_ = nullptr;
    std::size_t page_ = 0;
};

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_GUARDED_MEMORY_HPP
