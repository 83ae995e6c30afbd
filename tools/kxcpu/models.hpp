// The series object and the nine controller models a CPU object can be made
// for, with the limits each model's constructor sets.
#ifndef KXCPU_CLI_MODELS_HPP
#define KXCPU_CLI_MODELS_HPP

#include <array>
#include <cstdint>
#include <string_view>

#include "plugin_library.hpp"

namespace kxcli {

struct Model {
    std::string_view name;       // what --model takes
    std::string_view class_name; // the plug-in's class
    void* (*PluginApi::*factory)(void);
    std::string_view factory_name;
    std::int32_t ext_file_register_block_limit; // ER blocks must be below it
    std::int32_t file_register_point_limit;     // ZR addresses must be below it
};

inline constexpr std::int32_t kSeriesBlockLimit = 65535;
inline constexpr std::int32_t kSeriesPointLimit = 0x7FFFFFFF;

inline constexpr std::array<Model, 10> kModels = {{
    {"VA", "KXCommunicationCPUVA", &PluginApi::CommunicationCPUVA, "CommunicationCPUVA",
     kSeriesBlockLimit, kSeriesPointLimit},
    {"VA10", "KXCommunicationCPUVA10", &PluginApi::CommunicationCPUVA10, "CommunicationCPUVA10",
     kSeriesBlockLimit, kSeriesPointLimit},
    {"VA20", "KXCommunicationCPUVA20", &PluginApi::CommunicationCPUVA20, "CommunicationCPUVA20",
     kSeriesBlockLimit, kSeriesPointLimit},
    {"VA30", "KXCommunicationCPUVA30", &PluginApi::CommunicationCPUVA30, "CommunicationCPUVA30",
     kSeriesBlockLimit, kSeriesPointLimit},
    {"VA40", "KXCommunicationCPUVA40", &PluginApi::CommunicationCPUVA40, "CommunicationCPUVA40",
     kSeriesBlockLimit, kSeriesPointLimit},
    {"VA50", "KXCommunicationCPUVA50", &PluginApi::CommunicationCPUVA50, "CommunicationCPUVA50",
     kSeriesBlockLimit, kSeriesPointLimit},
    {"VK60", "KXCommunicationCPUVK60", &PluginApi::CommunicationCPUVK60, "CommunicationCPUVK60",
     kSeriesBlockLimit, kSeriesPointLimit},
    {"VN70", "KXCommunicationCPUVN70", &PluginApi::CommunicationCPUVN70, "CommunicationCPUVN70", 0,
     0},
    {"VP81", "KXCommunicationCPUVP81", &PluginApi::CommunicationCPUVP81, "CommunicationCPUVP81",
     kSeriesBlockLimit, kSeriesPointLimit},
    {"VP82", "KXCommunicationCPUVP82", &PluginApi::CommunicationCPUVP82, "CommunicationCPUVP82",
     kSeriesBlockLimit, kSeriesPointLimit},
}};

// The model of that name, ignoring ASCII case; null when there is none.
const Model* find_model(std::string_view name) noexcept;

}  // namespace kxcli

#endif  // KXCPU_CLI_MODELS_HPP
