// Each DLL of ours carries its own static C++ runtime, which leaks a TLS
// index, two handles and its exception pool every time the DLL is unloaded:
// a host that creates and deletes CPU objects all day would run out of TLS
// indexes. So a DLL of ours, once loaded, stays loaded until the process
// ends; FreeLibrary on it stays a valid call that only drops a reference.
// Pinning takes the loader's own lock, which the caller may hold (DllMain):
// it loads nothing and starts nothing.
#ifndef KXPLATFORM_WIN32_MODULE_PIN_HPP
#define KXPLATFORM_WIN32_MODULE_PIN_HPP

#include <windows.h>

namespace kx::platform::win32 {

// Pins the module that holds address (a module handle is its base address,
// which the module holds too). False when the loader refused.
inline bool pin_module_holding(const void* address) noexcept {
    HMODULE module = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              static_cast<LPCWSTR>(address), &module) != 0;
}

}  // namespace kx::platform::win32

#endif  // KXPLATFORM_WIN32_MODULE_PIN_HPP
