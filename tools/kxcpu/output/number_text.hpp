// Numbers and records as every output format writes them: decimal; 0x and
// upper-case hex digits, as many as the field has; a record's bytes in
// memory order in hex, grouped by field ("20 00 64000000 00000000", and
// "... 0000 0000 00 00" for an EDevCode).
#ifndef KXCPU_CLI_NUMBER_TEXT_HPP
#define KXCPU_CLI_NUMBER_TEXT_HPP

#include <string_view>

#include "output/columns.hpp"

namespace kxcli {

class NumberText {
public:
    // The text of a number or record cell, valid until the next call; empty
    // for text and null.
    std::string_view of(const Cell& cell) noexcept;

private:
    char text_[48];
};

}  // namespace kxcli

#endif  // KXCPU_CLI_NUMBER_TEXT_HPP
