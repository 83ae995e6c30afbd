// One CPU object of the plug-in, owned for the run, with the checks a host
// makes before it trusts the object.
#ifndef KXCPU_CLI_CPU_SESSION_HPP
#define KXCPU_CLI_CPU_SESSION_HPP

#include <array>
#include <cstdint>
#include <memory>

#include "setup/models.hpp"
#include "setup/parameter_block.hpp"
#include "setup/plugin_library.hpp"

namespace kxcli {

// What the CPU object has to convert with, once its generator is opened.
enum class ObjectGenerator {
    InUse,
    None,      // no library: the object's discovery found or loaded none for the CPU type
    NoObject,  // the library made no generator object (ObjectNew answered 0)
};

struct HandshakeCheck {
    std::uint32_t key;
    bool answered; // the record holds the agreed answer and nothing else changed
};

class CpuSession {
public:
    // Creates the model's object. Throws SetupError when the factory gives none.
    CpuSession(const PluginApi& api, const Model& model);

    const PluginApi& api() const noexcept { return *api_; }
    void* cpu() const noexcept { return cpu_.get(); }
    const Model& model() const noexcept { return *model_; }

    // SetCpuData with each of the three keys, and an unknown key that must
    // leave the record alone.
    std::array<HandshakeCheck, 4> handshake() const;
    // Throws SetupError naming the first key the plug-in did not answer.
    static void require_handshake(const std::array<HandshakeCheck, 4>& checks);

    // DeviceCheckTableMake2: builds the device check table and opens the
    // code generator for the CPU type.
    void make_device_check_table(const ParameterBlock& block, std::uint32_t cpu_type) const;
    // After make_device_check_table: what the object converts with. Its
    // discovery, when the object was made, may have failed where kxcpu's own
    // reading of the registry did not.
    ObjectGenerator object_generator() const;

private:
    struct Delete {
        const PluginApi* api;
        void operator()(void* cpu) const noexcept { api->DeleteCPU(cpu); }
    };
    const PluginApi* api_;
    const Model* model_;
    std::unique_ptr<void, Delete> cpu_;
};

// An unknown handshake key, after the three known ones.
inline constexpr std::uint32_t kUnknownHandshakeKey = 0x4B5800FFu;

}  // namespace kxcli

#endif  // KXCPU_CLI_CPU_SESSION_HPP
