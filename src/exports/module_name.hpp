// The name under which the plug-in registers with the host framework.
#ifndef KX_EXPORTS_MODULE_NAME_HPP
#define KX_EXPORTS_MODULE_NAME_HPP

namespace kx::exports {
inline constexpr const char* kModuleName = "KXCPU_PLC_VA";
}  // namespace kx::exports

#endif  // KX_EXPORTS_MODULE_NAME_HPP
