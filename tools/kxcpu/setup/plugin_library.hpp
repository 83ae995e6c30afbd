// The plug-in, loaded by path as the engineering tool loads it: every one of
// the 31 exports resolved by name into a pointer typed from its prototype.
#ifndef KXCPU_CLI_PLUGIN_LIBRARY_HPP
#define KXCPU_CLI_PLUGIN_LIBRARY_HPP

#include <string>

#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"

namespace kxcli {

struct PluginApi {
#define KXCLI_PLUGIN_MEMBER_(name) decltype(&::name) name = nullptr;
    KXCPU_EXPORTS(KXCLI_PLUGIN_MEMBER_)
#undef KXCLI_PLUGIN_MEMBER_
};

class PluginLibrary {
public:
    // Loads the library and resolves every export. Throws SetupError when it
    // cannot be loaded or lacks an export (all missing names are listed).
    explicit PluginLibrary(const std::string& path);

    const PluginApi& api() const noexcept { return api_; }
    const std::string& path() const noexcept { return path_; }

private:
    kx::Module module_;
    PluginApi api_;
    std::string path_;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_PLUGIN_LIBRARY_HPP
