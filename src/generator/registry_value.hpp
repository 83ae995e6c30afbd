// Reading the string values that locate the code generator libraries.
#ifndef KX_GENERATOR_REGISTRY_VALUE_HPP
#define KX_GENERATOR_REGISTRY_VALUE_HPP

#include <optional>
#include <string>

namespace kx::generator {

// How a value is read; the two ways differ in the longest value they accept.
enum class ValueRead {
    // Into a buffer of 256 UTF-16 units whose size the registry is told as
    // 256 bytes: a value of more than 127 characters (and its NUL) fails.
    FixedBuffer,
    // The size is asked first and a buffer of that many units (256 doubled
    // until large enough) is read with the exact size: any length succeeds.
    SizedBuffer,
};

// Opens the key under HKEY_LOCAL_MACHINE, reads the value and closes the key.
// The value is taken up to its first NUL (or its end, when it has none); its
// registry type is not checked. nullopt when the key or the value is missing
// or the read fails. Throws only std::bad_alloc.
std::optional<std::u16string> read_machine_value(const char16_t* subkey, const char16_t* name,
                                                 ValueRead how);

}  // namespace kx::generator

#endif  // KX_GENERATOR_REGISTRY_VALUE_HPP
