// The system's text for an error code, for messages that are UTF-8.
#ifndef KXPLATFORM_WIN32_SYSTEM_MESSAGE_HPP
#define KXPLATFORM_WIN32_SYSTEM_MESSAGE_HPP

#include <windows.h>

#include <string>

namespace kx::platform::win32 {

// FormatMessageW's text in UTF-8, without its trailing line break and
// period; empty when the system has none. Throws only std::bad_alloc.
std::string system_message(DWORD code);

}  // namespace kx::platform::win32

#endif  // KXPLATFORM_WIN32_SYSTEM_MESSAGE_HPP
