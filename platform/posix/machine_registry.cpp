// There is no machine registry here: the default registry is kxcpu.reg in
// the directory of this library.
#include "machine_registry.hpp"

#include <dlfcn.h>

#include "kxplatform.h"

namespace kx::platform::machine_registry {
namespace {

constexpr const char* kDefaultFileName = "kxcpu.reg";

// The directory of the file this library was loaded from.
std::string library_directory() {
    static const char anchor = 0;
    Dl_info info{};
    if (dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr) return ".";
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> default_file() { return library_directory() + "/" + kDefaultFileName; }

const char* description() noexcept { return "no machine registry"; }

long open(Key, const char16_t*, Key*) noexcept { return KX_REG_NOT_FOUND; }
long query(Key, const char16_t*, std::uint32_t*, void*, std::uint32_t*) noexcept { return KX_REG_NOT_FOUND; }
long close(Key) noexcept { return KX_REG_INVALID_HANDLE; }

}  // namespace kx::platform::machine_registry
