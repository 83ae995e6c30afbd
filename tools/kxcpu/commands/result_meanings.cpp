#include "commands/result_meanings.hpp"

#include "series/rules_shared_with_tools.hpp"

namespace kxcli {
namespace {

constexpr std::string_view kSuccess = kSuccessMeaning;
constexpr std::string_view kTooLong =
    "the designation is 100 UTF-16 units or longer; the plug-in takes at most 99";
constexpr std::string_view kErForm = "not an ER address: write ER<block>\\R<number>, e.g. ER2\\R5";
constexpr std::string_view kErNumber =
    "the ER address is not accepted: its R number must be digits, at most 32767, and the address must lie below "
    "the model's file register limit (`kxcpu models`)";
constexpr std::string_view kErBlock =
    "the ER block is not accepted: it must be digits, below the model's block limit (`kxcpu models`; VN70 takes "
    "none)";
constexpr std::string_view kBoundary = "bit device not on a multiple of 16; `--ex` accepts any address";
constexpr std::string_view kOutOfRange =
    "the device number is outside the device's range; --device-points sets the ranges, --no-range-check skips "
    "the check";
constexpr std::string_view kFileRegisterLimit =
    "the file register address is not below the model's limit (`kxcpu models`)";
constexpr std::string_view kPrefixRefused =
    "the number prefix cannot be applied: the device has a qualifier of its own (U...\\ or J...\\)";
constexpr std::string_view kBlanks = "blanks are not trimmed: remove the blanks around the designation";
constexpr std::string_view kUnknownDesignation =
    "not a designation the code generator library accepts: a device and its number (D100, X1F), a qualified "
    "device (U3E0\\G10, J1\\W10) or an ER address (ER2\\R5)";
constexpr std::string_view kNotAccepted =
    "not a designation the code generator library in use accepts; `kxcpu info` names the library";
constexpr std::string_view kPointsCut =
    "the requested points run past the end of the device's range: POINTS is cut to the points that fit";
constexpr std::string_view kNoGenerator =
    "no code generator library is selected for the CPU object; `kxcpu info` shows what the registry names";
constexpr std::string_view kNoEntryPoint =
    "the selected code generator library lacks an entry point this operation calls; `kxcpu conform LIBRARY` "
    "lists what it lacks";
constexpr std::string_view kSizePrefix =
    "size takes no number prefix: the digits and the TAB reach the code generator library, which refuses them";
constexpr std::string_view kSizeUnknown =
    "not a designation the code generator library accepts (ChangeTextToDevcode refused it)";
constexpr std::string_view kSizeNoKind = "not a device: the code generator library gives it no kind (CheckDeviceKind)";
constexpr std::string_view kNoText =
    "the code generator library has no text for this record (its own code, passed up unchanged)";
constexpr std::string_view kBadRadix = "no text is a number in this radix: RadixConvert takes 0 and 2 to 36";
constexpr std::string_view kFirstNotDecimal = "the first character is not a decimal digit";
constexpr std::string_view kFirstNotHex =
    "the first character is not a hex digit (RadixConvert takes hex digits in every radix but 10)";
constexpr std::string_view kLaterNotDecimal =
    "a character after the first is not a decimal digit (no sign, blank or prefix is taken)";
constexpr std::string_view kLaterNotHex =
    "a character after the first is not a hex digit (no sign, blank or prefix is taken)";

using kx::series::designation_of;
using kx::series::is_extended_file_register_address;
using kx::series::too_long_for_generator;

bool has_outer_blanks(std::string_view text) noexcept {
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

std::string_view explain_common(std::uint32_t result) noexcept {
    switch (result) {
    case KXCPU_OK: return kSuccess;
    case KXCPU_POINTS_CUT: return kPointsCut;
    case KXCPU_BAD_BLOCK: return kErBlock;
    case KXCPU_NO_GENERATOR: return kNoGenerator;
    case KXCPU_NO_ENTRY_POINT: return kNoEntryPoint;
    }
    return result_meaning(result);
}

std::string_view explain_conversion(const ResultContext& context, const Row& row) noexcept {
    const std::string_view designation = designation_of(row.input);
    const bool er = is_extended_file_register_address(designation);
    switch (row.result) {
    case KXCPU_BAD_DEVICE:
        if (too_long_for_generator(designation)) return kTooLong;
        if (er) return kErForm;
        if (row.has_address_word) return kPrefixRefused;
        if (has_outer_blanks(designation)) return kBlanks;
        return context.reference_grammar ? kUnknownDesignation : kNotAccepted;
    case KXCPU_BAD_NUMBER:
        if (er) return kErNumber;
        // The range check comes after the access size; the bit device rule
        // before it (the check-convert's own, after the radix).
        if (row.has_access_size && context.range_checked && !(row.has_radix && row.access_size == 1))
            return designation.starts_with("ZR") ? kFileRegisterLimit : kOutOfRange;
        if (context.boundary_rule) return kBoundary;
        return result_meaning(row.result);
    }
    return explain_common(row.result);
}

std::string_view explain_size(const Row& row) noexcept {
    const bool er = is_extended_file_register_address(row.input);
    switch (row.result) {
    case KXCPU_BAD_DEVICE:
        if (too_long_for_generator(row.input)) return kTooLong;
        return er ? kErForm : kSizeNoKind;
    case KXCPU_BAD_NUMBER:
        if (er) return kErNumber;
        if (row.input.find('\t') != std::string_view::npos) return kSizePrefix;
        if (has_outer_blanks(row.input)) return kBlanks;
        return kSizeUnknown;
    }
    return explain_common(row.result);
}

std::string_view explain_radix(const ResultContext& context, const Row& row) noexcept {
    const bool decimal = context.radix == 10;
    switch (row.result) {
    case KXCPU_BAD_DEVICE:
        if (context.radix != 0 && (context.radix < 2 || context.radix > 36)) return kBadRadix;
        return decimal ? kFirstNotDecimal : kFirstNotHex;
    case KXCPU_BAD_NUMBER: return decimal ? kLaterNotDecimal : kLaterNotHex;
    }
    return explain_common(row.result);
}

}  // namespace

std::string_view explain_result(const ResultContext& context, const Row& row) noexcept {
    if (row.result == KXCPU_OK) return kSuccess;
    switch (context.command) {
    case BatchCommand::Convert:
    case BatchCommand::Check: return explain_conversion(context, row);
    case BatchCommand::Size: return explain_size(row);
    case BatchCommand::Radix: return explain_radix(context, row);
    case BatchCommand::Text: break;
    }
    if (kxcpu_result_name(row.result) == nullptr) return kNoText;
    return explain_common(row.result);
}

}  // namespace kxcli
