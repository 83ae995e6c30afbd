// A device record written as hex, byte by byte in memory order, as the text
// command takes it: 20 digits for a DevCode (the six further bytes of the
// EDevCode are then 0) or 32 for an EDevCode; blanks, ':' and '-' between
// digits are ignored.
#ifndef KXCPU_CLI_RECORD_HEX_HPP
#define KXCPU_CLI_RECORD_HEX_HPP

#include <string_view>

#include "kxdevcode.h"

namespace kxcli {

// False, with record unchanged, when text is not such a record.
bool parse_record_hex(std::string_view text, EDevCode& record) noexcept;

}  // namespace kxcli

#endif  // KXCPU_CLI_RECORD_HEX_HPP
