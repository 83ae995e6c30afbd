// One generator object: the state behind a kx_gen handle and the work of each
// entry point, apart from the C boundary and task memory.
#ifndef KX_CODEGEN_GENERATOR_HPP
#define KX_CODEGEN_GENERATOR_HPP

#include <cstdint>

#include "device_points.hpp"
#include "kxdevcode.h"

namespace kx::codegen {

// Every call but open, close and set_parameter_block answers KX_CG_NOT_OPEN
// until open has succeeded, and again after close. Null pointers give
// KX_CG_NULL_ARGUMENT. Outputs are written whole on every answer: records are
// zero on failure, the reverse text is empty. Nothing here throws, so that an
// entry point's call is a jump (no landing pad waits behind it).
class Generator {
public:
    std::uint32_t open(std::uint32_t cpu_type, const void* const* items, std::uint32_t count) noexcept;
    std::uint32_t close() noexcept;
    std::uint32_t set_parameter_block(const void* const* items, std::uint32_t count) noexcept;

    // The code word of the program a ChangePToMcode request block names.
    std::uint32_t program_code(const std::uintptr_t* request, std::uint32_t& code) const noexcept;

    std::uint32_t text_to_devcode(const char16_t* text, DevCode* record) const noexcept;
    std::uint32_t text_to_edevcode(const char16_t* text, EDevCode* record) const noexcept;
    // text: 128 units, NUL-terminated on every answer.
    std::uint32_t edevcode_to_text(const EDevCode* record, char16_t* text) const noexcept;
    std::uint32_t monitor_sequence(EDevCode* list, std::uint32_t count) const noexcept;

    std::uint32_t device_kind(const DevCode* record, std::uint32_t* flag) const noexcept;
    std::uint32_t edevice_kind(const EDevCode* record, std::int16_t* kind) const noexcept;
    std::uint32_t edevice_kind_detail(const EDevCode* record, std::int16_t* kind,
                                      std::int16_t* detail) const noexcept;
    std::uint32_t edevice_range(const EDevCode* record, std::uint16_t* flag) const noexcept;
    std::uint32_t read_edevice_range(const EDevCode* record, std::int64_t* bound,
                                     std::int64_t* extension) const noexcept;

    bool is_open() const { return open_; }
    std::uint32_t cpu_type() const { return cpu_type_; }
    const DevicePoints& points() const { return points_; }

private:
    bool open_ = false;
    std::uint32_t cpu_type_ = 0;
    DevicePoints points_;
};

}  // namespace kx::codegen

#endif  // KX_CODEGEN_GENERATOR_HPP
