/*
 * Does the work of the entry points on one object's state. The query calls first settle their
 * outputs, then test the input pointer and open_, so an early return leaves no stale values.
 * Loading fills points_, which the two range calls read; the others pass their records or text to
 * the parser, the writer, the kind functions or the monitor rewrite.
 */
#include "generator.hpp"

#include <algorithm>
#include <string_view>

#include "designation_parser.hpp"
#include "designation_writer.hpp"
#include "device_kinds.hpp"
#include "kxcodegen_reference.h"
#include "monitor_sequence.hpp"

namespace kx::codegen {

// Null items with count 0 is valid and gives the defaults. The test comes before any change, so a
// refused call keeps the earlier points, type and open state. Opening again without close replaces
// them.
std::uint32_t Generator::open(std::uint32_t cpu_type, const void* const* items,
                              std::uint32_t count) noexcept {
    if (!items && count != 0) return KX_CG_NULL_ARGUMENT;
    points_.load(items, count);
    cpu_type_ = cpu_type;
    open_ = true;
    return 0;
}

// Points and CPU type stay in place, but the next successful open replaces both.
std::uint32_t Generator::close() noexcept {
    open_ = false;
    return 0;
}

// Works on a closed generator too, though a later open discards these points by loading its own
// items.
std::uint32_t Generator::set_parameter_block(const void* const* items, std::uint32_t count) noexcept {
    if (!items && count != 0) return KX_CG_NULL_ARGUMENT;
    points_.load(items, count);
    return 0;
}

std::uint32_t Generator::program_code(const std::uintptr_t* request, std::uint32_t& code) const noexcept {
    code = 0;
    if (!request) return KX_CG_NULL_ARGUMENT;
    if (!open_) return KX_CG_NOT_OPEN;
    // Word 1 is the input's length in bytes and word 2 its address; word 0 is left for the answer.
    const std::uintptr_t length = request[1];
    const auto* input = reinterpret_cast<const unsigned char*>(request[2]);
    // Length and pointer are tested before the bytes are read. The one accepted input is 02 02.
    if (length != 2 || !input || input[0] != 0x02 || input[1] != 0x02) return KX_CG_UNKNOWN_PROGRAM;
    code = KX_CG_NOP_CODE;
    return 0;
}

std::uint32_t Generator::text_to_edevcode(const char16_t* text, EDevCode* record) const noexcept {
    if (!record) return KX_CG_NULL_ARGUMENT;
    if (text && open_) return parse_buffer(text, *record);  // which fills the record whole
    *record = {};
    // A null text takes precedence over a closed generator.
    return text ? KX_CG_NOT_OPEN : KX_CG_NULL_ARGUMENT;
}

std::uint32_t Generator::text_to_devcode(const char16_t* text, DevCode* record) const noexcept {
    if (!record) return KX_CG_NULL_ARGUMENT;
    EDevCode parsed{};
    // The copy below runs on failure as well, so the caller's record does not keep old contents.
    const std::uint32_t result = text_to_edevcode(text, &parsed);
    *record = {parsed.DeviceCode, parsed.ExtDeviceCode, parsed.DeviceNumber, parsed.ExtNumber};
    return result;
}

std::uint32_t Generator::edevcode_to_text(const EDevCode* record, char16_t* text) const noexcept {
    if (!text) return KX_CG_NULL_ARGUMENT;
    // Built ahead of the next two checks because their failures, too, must leave text terminated.
    DesignationText written(text);
    if (!record) return KX_CG_NULL_ARGUMENT;
    if (!open_) return KX_CG_NOT_OPEN;
    return write_designation(without_prefix_marks(*record), written);
}

// A closed generator refuses even an empty list, which otherwise succeeds.
std::uint32_t Generator::monitor_sequence(EDevCode* list, std::uint32_t count) const noexcept {
    if (!open_) return KX_CG_NOT_OPEN;
    return rewrite_for_monitor(list, count);
}

std::uint32_t Generator::device_kind(const DevCode* record, std::uint32_t* flag) const noexcept {
    if (!flag) return KX_CG_NULL_ARGUMENT;
    *flag = 0;
    if (!record) return KX_CG_NULL_ARGUMENT;
    if (!open_) return KX_CG_NOT_OPEN;
    std::uint32_t size = 0;
    const std::uint32_t result = size_class_of(*record, size);
    *flag = size;
    return result;
}

std::uint32_t Generator::edevice_kind(const EDevCode* record, std::int16_t* kind) const noexcept {
    if (!kind) return KX_CG_NULL_ARGUMENT;
    *kind = 0;
    if (!record) return KX_CG_NULL_ARGUMENT;
    if (!open_) return KX_CG_NOT_OPEN;
    return kind_of(*record, *kind);
}

std::uint32_t Generator::edevice_kind_detail(const EDevCode* record, std::int16_t* kind,
                                             std::int16_t* detail) const noexcept {
    // Both pointers are tested before either is written, so one null leaves the other output
    // untouched.
    if (!kind || !detail) return KX_CG_NULL_ARGUMENT;
    *kind = 0;
    *detail = 0;
    if (!record) return KX_CG_NULL_ARGUMENT;
    if (!open_) return KX_CG_NOT_OPEN;
    DetailKind answer;
    const std::uint32_t result = detail_kind_of(*record, answer);
    *kind = answer.kind;
    *detail = answer.detail;
    return result;
}

std::uint32_t Generator::edevice_range(const EDevCode* record, std::uint16_t* flag) const noexcept {
    if (!flag) return KX_CG_NULL_ARGUMENT;
    *flag = 1;
    if (!record) return KX_CG_NULL_ARGUMENT;
    if (!open_) return KX_CG_NOT_OPEN;
    bool outside = true;
    const std::uint32_t result = points_.check(*record, outside);
    *flag = outside ? 1 : 0;
    return result;
}

// A bound of 0 is ambiguous by itself: a device with 0 points gives it with result 0, one without
// a range with KX_GEN_NO_RANGE.
std::uint32_t Generator::read_edevice_range(const EDevCode* record, std::int64_t* bound,
                                            std::int64_t* extension) const noexcept {
    if (!bound || !extension) return KX_CG_NULL_ARGUMENT;
    *bound = 0;
    *extension = 0;
    if (!record) return KX_CG_NULL_ARGUMENT;
    if (!open_) return KX_CG_NOT_OPEN;
    return points_.read(*record, *bound, *extension);
}

}  // namespace kx::codegen
