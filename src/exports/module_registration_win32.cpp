// Loading the plug-in registers it with the host framework, and the load
// fails when that registration fails; the first load also pins the plug-in
// (module_pin.hpp), so it is unloaded, and unregistered, when the process
// ends. Nothing else happens under the loader lock: no loading, no
// registry, no thread.
#include <windows.h>

#include "kxplatform.h"
#include "exports/module_name.hpp"
#include "module_pin.hpp"

namespace {
bool registered = false;
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        registered = kx_framework_register(kx::exports::kModuleName) == 0;
        if (registered) kx::platform::win32::pin_module_holding(self);
        return registered ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH && registered) {
        kx_framework_unregister(kx::exports::kModuleName);
        registered = false;
    }
    return TRUE;
}
