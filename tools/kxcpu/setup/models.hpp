// The series object and the nine controller models a CPU object can be made
// for, with the limits each model's constructor sets.
#ifndef KXCPU_CLI_MODELS_HPP
#define KXCPU_CLI_MODELS_HPP

#include <array>
#include <cstdint>
#include <string_view>

#include "setup/plugin_library.hpp"
#include "series/rules_shared_with_tools.hpp"

namespace kxcli {

struct Model {
    std::string_view name;       // what --model takes
    std::string_view class_name; // the plug-in's class
    void* (*PluginApi::*factory)(void);
    std::string_view factory_name;
    std::int32_t ext_file_register_block_limit; // ER blocks must be below it
    std::int32_t file_register_point_limit;     // ZR addresses must be below it
};

// The series object, then the models of the plug-in's list.
inline constexpr std::array kModels = {
    Model{"VA", "KXCommunicationCPUVA", &PluginApi::CommunicationCPUVA, "CommunicationCPUVA",
          kx::series::kSeriesLimits.block_limit, kx::series::kSeriesLimits.point_limit},
#define KXCLI_MODEL_(name, limits)                                                                      \
    Model{#name, "KXCommunicationCPU" #name, &PluginApi::CommunicationCPU##name, "CommunicationCPU" #name, \
          kx::series::limits.block_limit, kx::series::limits.point_limit},
    KX_SERIES_MODELS(KXCLI_MODEL_)
#undef KXCLI_MODEL_
};

// The model of that name, ignoring ASCII case; null when there is none.
const Model* find_model(std::string_view name) noexcept;

}  // namespace kxcli

#endif  // KXCPU_CLI_MODELS_HPP
