// The machine's own registry, where the operating system has one (Windows:
// win32/), and the registry a process reads when it chose none: the
// machine's registry there, elsewhere a .reg file beside this library or
// the one in the sysconfdir of the install it is part of (posix/).
#ifndef KXPLATFORM_MACHINE_REGISTRY_HPP
#define KXPLATFORM_MACHINE_REGISTRY_HPP

#include <cstdint>
#include <optional>
#include <string>

namespace kx::platform::machine_registry {

// The .reg file to read when neither the host nor KX_REGISTRY chose one;
// nothing when the machine's registry is the default. Throws only
// std::bad_alloc.
std::optional<std::string> default_file();

// What kx_registry_source() answers while the machine's registry is read,
// e.g. "HKEY_LOCAL_MACHINE (32-bit view)".
const char* description() noexcept;

// An open key of the machine's registry; null stands for
// HKEY_LOCAL_MACHINE itself. The functions answer the system's own codes.
using Key = void*;
long open(Key base, const char16_t* subkey, Key* key) noexcept;
long query(Key key, const char16_t* name, std::uint32_t* type, void* data, std::uint32_t* bytes) noexcept;
long close(Key key) noexcept;

}  // namespace kx::platform::machine_registry

#endif  // KXPLATFORM_MACHINE_REGISTRY_HPP
