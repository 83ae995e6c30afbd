// There is no machine registry here. The default registry is kxcpu.reg in
// the directory of this library, which a self-contained install tree (or the
// build tree) keeps there; without it, the machine-wide file a system
// package installs, /etc/kxcpu/kxcpu.reg.
#include "machine_registry.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include "kxplatform.h"

namespace kx::platform::machine_registry {
namespace {

constexpr const char* kDefaultFileName = "kxcpu.reg";
constexpr const char* kMachineFile = "/etc/kxcpu/kxcpu.reg";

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

bool is_file(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// A file that is missing in both places is named by the first, the one a
// host can write beside the library (kxcpu registry --write).
std::optional<std::string> default_file() {
    std::string beside = library_directory() + "/" + kDefaultFileName;
    if (!is_file(beside) && is_file(kMachineFile)) return std::string(kMachineFile);
    return beside;
}

const char* description() noexcept { return "no machine registry"; }

long open(Key, const char16_t*, Key*) noexcept { return KX_REG_NOT_FOUND; }
long query(Key, const char16_t*, std::uint32_t*, void*, std::uint32_t*) noexcept { return KX_REG_NOT_FOUND; }
long close(Key) noexcept { return KX_REG_INVALID_HANDLE; }

}  // namespace kx::platform::machine_registry
