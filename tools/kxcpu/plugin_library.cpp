#include "plugin_library.hpp"

#include <dlfcn.h>

#include <type_traits>

#include "exit_status.hpp"

namespace kxcli {

void PluginLibrary::Unload::operator()(void* handle) const noexcept { dlclose(handle); }

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    handle_.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle_) {
        const char* why = dlerror();
        throw SetupError("the plug-in " + path + " cannot be loaded: " +
                         (why != nullptr ? why : "unknown reason"));
    }
    std::string missing;
    const auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle_.get(), name));
        if (slot == nullptr) missing += std::string(missing.empty() ? "" : ", ") + name;
    };
#define KXCLI_PLUGIN_RESOLVE_(name) resolve(api_.name, #name);
    KXCLI_PLUGIN_EXPORTS(KXCLI_PLUGIN_RESOLVE_)
#undef KXCLI_PLUGIN_RESOLVE_
    if (!missing.empty())
        throw SetupError("the library " + path + " is not the KXCPU_PLC_VA plug-in: it lacks the export(s) " +
                         missing + "; point --plugin or KXCPU_PLUGIN at libKXCPU_PLC_VA.so");
}

}  // namespace kxcli
