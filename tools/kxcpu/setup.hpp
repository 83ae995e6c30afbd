// Everything a command needs before its first conversion, in the order a host
// sets it up: the parameter block, the plug-in and its exports, the registry
// and the generator it names, the CPU object, the handshake, the device check
// table. Each failure is a SetupError that says what is missing.
#ifndef KXCPU_CLI_SETUP_HPP
#define KXCPU_CLI_SETUP_HPP

#include <array>
#include <optional>

#include "cpu_session.hpp"
#include "options.hpp"
#include "parameter_block.hpp"
#include "plugin_library.hpp"
#include "registry_report.hpp"

namespace kxcli {

struct SetupChecks {
    bool require_generator = true; // the library the CPU type selects must load
    bool require_handshake = true;
};

// The model that --model names. Throws SetupError for an unknown name.
const Model& model_named(const std::string& name);

// The parameter block of --parameters or --device-points; none without them.
ParameterBlock parameter_block_of(const SetupOptions& options);

// Why the CPU object has no code generator library although kxcpu loaded the
// one the registry names for its CPU type.
inline constexpr const char* kObjectWithoutGenerator =
    "the CPU object has no code generator library, although the one the registry names loads: the object's own "
    "discovery failed when it was made (out of memory?)";

class Setup {
public:
    Setup(const SetupOptions& options, SetupChecks checks);
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    const PluginLibrary& plugin() const noexcept { return plugin_; }
    const RegistryReport& registry() const noexcept { return registry_; }
    const CpuSession& session() const noexcept { return *session_; }
    const ParameterBlock& parameter_block() const noexcept { return block_; }
    const std::array<HandshakeCheck, 4>& handshake() const noexcept { return handshake_; }
    bool handshake_passed() const noexcept;
    // False when the handshake failed: a plug-in that is not trusted gets no
    // further calls.
    bool device_check_table_made() const noexcept { return table_made_; }
    // After the device check table: the object has a code generator library
    // for the CPU type (CpuSession::has_generator).
    bool object_has_generator() const noexcept { return object_has_generator_; }

private:
    ParameterBlock block_;
    PluginLibrary plugin_;
    RegistryReport registry_;
    std::optional<CpuSession> session_; // destroyed before the plug-in is unloaded
    std::array<HandshakeCheck, 4> handshake_{};
    bool table_made_ = false;
    bool object_has_generator_ = false;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_SETUP_HPP
