// A set of bytes fixed at compile time, and the test that a text holds only
// those: one table load a byte and no branch, for the checks every line and
// every cell of a batch goes through.
#ifndef KXCPU_CLI_BYTE_CLASS_HPP
#define KXCPU_CLI_BYTE_CLASS_HPP

#include <array>
#include <string_view>

namespace kxcli {

class ByteClass {
public:
    template <class Predicate>
    explicit consteval ByteClass(Predicate in_class) {
        for (int c = 0; c < 256; ++c) members_[c] = in_class(c);
    }

    constexpr bool contains(char c) const noexcept { return members_[static_cast<unsigned char>(c)]; }

    constexpr bool holds_only(std::string_view text) const noexcept {
        bool only = true;
        for (const char c : text) only &= contains(c);
        return only;
    }

private:
    std::array<bool, 256> members_{};
};

}  // namespace kxcli

#endif  // KXCPU_CLI_BYTE_CLASS_HPP
