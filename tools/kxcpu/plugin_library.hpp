// The plug-in, loaded with dlopen as the engineering tool loads it: every one
// of the 31 exports resolved by name into a pointer typed from its prototype.
#ifndef KXCPU_CLI_PLUGIN_LIBRARY_HPP
#define KXCPU_CLI_PLUGIN_LIBRARY_HPP

#include <memory>
#include <string>

#include "kxcpu_plc_va.h"

namespace kxcli {

// The 31 exports of the plug-in.
#define KXCLI_PLUGIN_EXPORTS(X)                                                                   \
    X(CommunicationCPU) X(CommunicationCPUVA) X(CommunicationCPUVA10) X(CommunicationCPUVA20)     \
    X(CommunicationCPUVA30) X(CommunicationCPUVA40) X(CommunicationCPUVA50)                       \
    X(CommunicationCPUVK60) X(CommunicationCPUVN70) X(CommunicationCPUVP81)                       \
    X(CommunicationCPUVP82) X(DeleteCPU) X(DeviceConvert) X(RadixConvert) X(DeviceCheckConvert)   \
    X(DeviceCheckConvertEX) X(DeviceConvertEX) X(DeviceCheckTableMake2) X(DeviceCheckTableMake)   \
    X(DevicePointTableSizeGet) X(DevicePointTableAddressGet) X(DevicePointTableGet)               \
    X(WorkDeviceTableMake) X(DeviceSequenceConvert) X(WorkDeviceConvert)                          \
    X(DeviceSizeCheckConvert) X(WorkDeviceTableRead) X(GetNopCodeData) X(SetCpuData)              \
    X(DeviceCheckConvertNoRangeCheck) X(DeviceCheckConvertNoRangeCheckEX)

struct PluginApi {
#define KXCLI_PLUGIN_MEMBER_(name) decltype(&::name) name = nullptr;
    KXCLI_PLUGIN_EXPORTS(KXCLI_PLUGIN_MEMBER_)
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
    struct Unload {
        void operator()(void* handle) const noexcept;
    };
    std::unique_ptr<void, Unload> handle_;
    PluginApi api_;
    std::string path_;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_PLUGIN_LIBRARY_HPP
