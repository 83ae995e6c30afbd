// Loading the plug-in registers it with the host framework; unloading
// unregisters it. A shared object cannot refuse its own load, so a failed
// registration is left for the host to see through
// kx_framework_is_registered("KXCPU_PLC_VA").
#include "kxplatform.h"

namespace {

constexpr const char* kModuleName = "KXCPU_PLC_VA";

__attribute__((constructor)) void register_module() { kx_framework_register(kModuleName); }
__attribute__((destructor)) void unregister_module() { kx_framework_unregister(kModuleName); }

}  // namespace
