// Monitor sequences: the device words a monitor reads for a list of records.
#ifndef KX_CODEGEN_MONITOR_SEQUENCE_HPP
#define KX_CODEGEN_MONITOR_SEQUENCE_HPP

#include <cstdint>

#include "kxdevcode.h"

namespace kx::codegen {

// Rewrites each record into the start of the 16-bit word a monitor reads: a
// bit device's number goes down to a multiple of 16, a bit of a word becomes
// the word (suffix flag and bit number cleared); every other record and every
// other field stays. All records are checked first (a record carrying the
// plug-in's prefix marks 0xD8/0xDA is checked as if they were absent): one
// that no designation gives makes the call fail with KX_CG_BAD_RECORD and
// leaves the whole list unchanged.
std::uint32_t rewrite_for_monitor(EDevCode* list, std::uint32_t count);

}  // namespace kx::codegen

#endif  // KX_CODEGEN_MONITOR_SEQUENCE_HPP
