#include "setup/plugin_library.hpp"

#include <type_traits>

#include "exit_status.hpp"
#include "setup/loader_errors.hpp"
#include "text/wide_text.hpp"

namespace kxcli {

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    module_.reset(kx_module_load(utf8_to_utf16(path).c_str()));
    if (!module_) {
        const std::string why = kx_module_last_error();
        throw_if_out_of_memory(why);
        throw SetupError("the plug-in " + path + " cannot be loaded: " + why);
    }
    std::string missing;
    const auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(kx_module_symbol(module_.get(), name));
        if (slot == nullptr) missing += std::string(missing.empty() ? "" : ", ") + name;
    };
#define KXCLI_PLUGIN_RESOLVE_(name) resolve(api_.name, #name);
    KXCPU_EXPORTS(KXCLI_PLUGIN_RESOLVE_)
#undef KXCLI_PLUGIN_RESOLVE_
    if (!missing.empty())
        throw SetupError("the library " + path + " is not the KXCPU_PLC_VA plug-in: it lacks the export(s) " +
                         missing + "; point --plugin or KXCPU_PLUGIN at " KXCPU_PLUGIN_FILE_NAME);
}

}  // namespace kxcli
