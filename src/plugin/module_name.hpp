// The name under which the plug-in registers with the host framework.
#ifndef KX_PLUGIN_MODULE_NAME_HPP
#define KX_PLUGIN_MODULE_NAME_HPP

namespace kx::plugin {
inline constexpr const char* kModuleName = "KXCPU_PLC_VA";
}  // namespace kx::plugin

#endif  // KX_PLUGIN_MODULE_NAME_HPP
