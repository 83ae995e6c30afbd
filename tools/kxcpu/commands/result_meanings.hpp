// The result of a batch line in words: the meaning of its code, made precise
// where the command, its options, the text and the outputs the plug-in wrote
// tell which case it was, and what to do about it.
#ifndef KXCPU_CLI_RESULT_MEANINGS_HPP
#define KXCPU_CLI_RESULT_MEANINGS_HPP

#include <cstdint>
#include <string_view>

#include "output/columns.hpp"
#include "commands.hpp"

namespace kxcli {

struct ResultContext {
    BatchCommand command = BatchCommand::Convert;
    bool boundary_rule = false;  // a bit device's number must be a multiple of 16
    bool range_checked = true;
    std::int32_t radix = 10;     // of radix
    // The reference code generator library is the one in use: its grammar
    // may be named in examples (D100, U3E0\G10).
    bool reference_grammar = true;
};

inline constexpr std::string_view kSuccessMeaning = "success";

// A text of static storage; the plain meaning of the code where nothing
// more can be told.
std::string_view explain_result(const ResultContext& context, const Row& row) noexcept;

}  // namespace kxcli

#endif  // KXCPU_CLI_RESULT_MEANINGS_HPP
