// Everything a command needs before its first conversion, in the order a host
// sets it up: the parameter block, the plug-in and its exports, the registry
// and the generator it names, the CPU object, the handshake, the device check
// table. Each failure is a SetupError that says what is missing.
#ifndef KXCPU_CLI_SETUP_HPP
#define KXCPU_CLI_SETUP_HPP

#include <array>
#include <optional>

#include "setup/cpu_session.hpp"
#include "options.hpp"
#include "setup/parameter_block.hpp"
#include "setup/plugin_library.hpp"
#include "setup/registry_report.hpp"

namespace kxcli {

struct SetupChecks {
    bool require_generator = true; // the library the CPU type selects must load
    bool require_handshake = true;
};

// The model that --model names. Throws SetupError for an unknown name.
const Model& model_named(const std::string& name);

// The parameter block of --parameters or --device-points; none without them.
ParameterBlock parameter_block_of(const SetupOptions& options);

// Why the CPU object cannot convert although kxcpu loaded the library the
// registry names for its CPU type; empty when it can.
std::string object_generator_problem(ObjectGenerator state);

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
    // After the device check table: what the object converts with
    // (CpuSession::object_generator).
    ObjectGenerator object_generator() const noexcept { return object_generator_; }

private:
    ParameterBlock block_;
    PluginLibrary plugin_;
    RegistryReport registry_;
    std::optional<CpuSession> session_; // destroyed before the plug-in is unloaded
    std::array<HandshakeCheck, 4> handshake_{};
    bool table_made_ = false;
    ObjectGenerator object_generator_ = ObjectGenerator::None;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_SETUP_HPP
