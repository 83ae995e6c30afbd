// Which store the registry reads: the one the host chose, or else the default
// file, read on first use.
#ifndef KXPLATFORM_REGISTRY_SELECTION_HPP
#define KXPLATFORM_REGISTRY_SELECTION_HPP

#include <memory>

#include "registry_store.hpp"

namespace kx::platform {

// The store that KX_HKEY_LOCAL_MACHINE stands for now. Keys opened earlier
// keep their own store alive when the host switches. Throws only
// std::bad_alloc.
std::shared_ptr<const RegistryStore> current_registry();

}  // namespace kx::platform

#endif  // KXPLATFORM_REGISTRY_SELECTION_HPP
