// Inputs and answers written for the evidence columns: texts with their
// controls and lone surrogates escaped, records in hex as `kxcpu text` reads
// them, result codes in hex.
#ifndef KXCPU_CONFORM_EVIDENCE_HPP
#define KXCPU_CONFORM_EVIDENCE_HPP

#include <cstdint>
#include <string>
#include <string_view>

#include "kxdevcode.h"

namespace kxcli::conform {

// UTF-8, with \t, \n, \r and \uXXXX (other controls, lone surrogates) for
// what cannot be printed; a backslash stays as it is, as designations have
// one. "" for the empty text. At most max_units units are shown, then "…".
std::string shown_text(std::u16string_view text, std::size_t max_units = 40);

// The bytes in memory order: "20 00 64000000 00000000" for a DevCode, then
// " 0000 0000 00 00" for the rest of an EDevCode.
std::string shown_record(const DevCode& record);
std::string shown_record(const EDevCode& record);

// Bytes of unknown encoding: printable ASCII as it is, every other byte as \xHH.
std::string shown_bytes(std::string_view bytes);

// 0x and eight hex digits.
std::string shown_code(std::uint32_t code);
// 0x and as many hex digits as the value needs.
std::string shown_hex(std::uint64_t value);

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_EVIDENCE_HPP
