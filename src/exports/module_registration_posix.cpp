// Loading the plug-in registers it with the host framework; unloading
// unregisters it. A shared object cannot refuse its own load here, so a
// failed registration is left for the host to see through
// kx_framework_is_registered("KXCPU_PLC_VA").
#include "kxplatform.h"
#include "exports/module_name.hpp"

namespace {

__attribute__((constructor)) void register_module() { kx_framework_register(kx::exports::kModuleName); }
__attribute__((destructor)) void unregister_module() { kx_framework_unregister(kx::exports::kModuleName); }

}  // namespace
