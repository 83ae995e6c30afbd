// A replacement of every global operator new and delete that counts live
// blocks and can make one chosen allocation fail. Linked into a test program,
// it also serves libkxplatform loaded into it.
#ifndef KX_TESTS_PLATFORM_COUNTING_NEW_HPP
#define KX_TESTS_PLATFORM_COUNTING_NEW_HPP

namespace kx::test {

// Blocks allocated through operator new and not yet deleted.
long live_blocks() noexcept;

// While alive, allocation number n (0 = the next one) fails, as do none
// before or after it.
class FailAllocation {
public:
    explicit FailAllocation(long n) noexcept;
    FailAllocation(const FailAllocation&) = delete;
    FailAllocation& operator=(const FailAllocation&) = delete;
    ~FailAllocation();

    // Whether the chosen allocation was reached (and so failed).
    bool happened() const noexcept;
};

}  // namespace kx::test

#endif  // KX_TESTS_PLATFORM_COUNTING_NEW_HPP
