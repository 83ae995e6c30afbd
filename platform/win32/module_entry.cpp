// kxplatform.dll pins itself when it is first loaded (module_pin.hpp).
#include "module_pin.hpp"

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) kx::platform::win32::pin_module_holding(self);
    return TRUE;
}
