// Reading the string values that locate the code generator libraries, the
// way discovery reads them. Shared by the bridge and by hosts that report on
// it, so that both read exactly the same values.
#ifndef KX_BRIDGE_REGISTRY_VALUE_HPP
#define KX_BRIDGE_REGISTRY_VALUE_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "bridge/generator_selection.hpp"

namespace kx::bridge {

// How a value is read; the two ways differ in the longest value they accept.
enum class ValueRead {
    // Into a buffer of 256 UTF-16 units whose size the registry is told as
    // 256 bytes: a value of more than 127 characters (and its NUL) fails.
    FixedBuffer,
    // The size is asked first and a buffer of that many units (256 doubled
    // until large enough) is read with the exact size: any length succeeds.
    SizedBuffer,
};

// The longest value, in characters, that a FixedBuffer read takes.
inline constexpr std::size_t kFixedBufferCharacters = 127;

// Discovery reads the values of the main and PKT blocks into the fixed
// buffer, those of the TL block sized.
constexpr ValueRead value_read_of(GeneratorKind kind) {
    return kind == GeneratorKind::Tl ? ValueRead::SizedBuffer : ValueRead::FixedBuffer;
}

// Why a value was not read.
enum class ValueProblem {
    None,
    MissingKey,    // the key cannot be opened: it does not exist
    MissingValue,  // the key has no value of that name
    TooLong,       // a FixedBuffer read: longer than kFixedBufferCharacters
    OutOfMemory,   // the registry answered KX_REG_OUT_OF_MEMORY
    Unreadable,    // any other failure of the registry
};

struct ValueReading {
    ValueProblem problem = ValueProblem::None;
    std::u16string text;     // the value, when problem is None
    std::uint32_t type = 0;  // its registry type (KX_REG_SZ, ...), when problem is None
    bool read() const noexcept { return problem == ValueProblem::None; }
};

// Opens the key under HKEY_LOCAL_MACHINE, reads the value and closes the key.
// The value is taken up to its first NUL (or its end, when it has none, and
// never past the bytes the registry wrote); its registry type is not
// checked. Throws only std::bad_alloc.
ValueReading read_machine_value(const char16_t* subkey, const char16_t* name, ValueRead how);

// One block of discovery: InstallPath, then the library's CodeGeneratorName,
// each read as value_read_of(kind) says.
struct LibraryLocation {
    ValueReading install_path;
    std::optional<ValueReading> name;  // not read when InstallPath was not

    // Both values read: discovery goes on.
    bool found() const noexcept { return install_path.read() && name && name->read(); }
    // InstallPath + "CodeGenerator\" + CodeGeneratorName, joined with nothing
    // in between, as the loader is handed it. Only when found().
    std::u16string path() const;
};

// Throws only std::bad_alloc.
LibraryLocation locate_library(GeneratorKind kind);

}  // namespace kx::bridge

#endif  // KX_BRIDGE_REGISTRY_VALUE_HPP
