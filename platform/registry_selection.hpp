// Which registry KX_HKEY_LOCAL_MACHINE stands for: the store the host chose,
// else the file KX_REGISTRY names, else the system's default (the machine's
// registry on Windows, a .reg file beside this library elsewhere), chosen on
// first use.
#ifndef KXPLATFORM_REGISTRY_SELECTION_HPP
#define KXPLATFORM_REGISTRY_SELECTION_HPP

#include <memory>

#include "registry_store.hpp"

namespace kx::platform {

// The .reg store read now, or null while the machine's registry is read.
// Keys opened earlier keep their own store alive when the host switches.
// Throws only std::bad_alloc.
std::shared_ptr<const RegistryStore> current_registry();

}  // namespace kx::platform

#endif  // KXPLATFORM_REGISTRY_SELECTION_HPP
