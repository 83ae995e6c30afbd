#include "system_message.hpp"

#include <memory>

#include "utf.hpp"

namespace kx::platform::win32 {

std::string system_message(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(text, &LocalFree);
    std::wstring_view message(text, text != nullptr ? length : 0);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
                                message.back() == L'.'))
        message.remove_suffix(1);
    return utf::to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(message.data()), message.size()));
}

}  // namespace kx::platform::win32
