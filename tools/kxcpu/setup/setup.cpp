#include "setup/setup.hpp"

#include "environment.hpp"
#include "exit_status.hpp"
#include "setup/generator_selection.hpp"
#include "setup/locations.hpp"

namespace kxcli {
namespace {

// The registry must be chosen before the plug-in's first CPU object reads it.
RegistryReport registry_for(const SetupOptions& options) {
    select_registry(options.registry);
    RegistryReport report = read_registry_report();
    report.named = !options.registry.empty() || kx::platform::environment::variable("KX_REGISTRY").has_value();
    return report;
}

}  // namespace

const Model& model_named(const std::string& name) {
    const Model* model = find_model(name);
    if (model == nullptr) throw SetupError("unknown model " + name + "; `kxcpu models` lists them");
    return *model;
}

ParameterBlock parameter_block_of(const SetupOptions& options) {
    if (!options.parameters_file.empty()) return ParameterBlock::from_file(options.parameters_file);
    if (!options.device_points.empty()) return ParameterBlock::from_device_points(options.device_points);
    return {};
}

Setup::Setup(const SetupOptions& options, SetupChecks checks)
    : block_(parameter_block_of(options)),
      plugin_(find_plugin(options.plugin)),
      registry_(registry_for(options)) {
    const Model& model = model_named(options.model);
    if (checks.require_generator) require_generator(registry_, generator_for_cpu_type(options.cpu_type));
    session_.emplace(plugin_.api(), model);
    handshake_ = session_->handshake();
    if (!handshake_passed()) {
        if (checks.require_handshake) CpuSession::require_handshake(handshake_);
        return;
    }
    session_->make_device_check_table(block_, options.cpu_type);
    // A table holds its end marker at least: none means the object had no
    // memory for it (and opened its generator without the device items).
    if (plugin_.api().DevicePointTableSizeGet(session_->cpu()) == 0)
        throw SetupError("the CPU object could not make its device check table (out of memory?)");
    table_made_ = true;
    object_generator_ = session_->object_generator();
    if (checks.require_generator && object_generator_ != ObjectGenerator::InUse)
        throw SetupError(object_generator_problem(object_generator_));
}

std::string object_generator_problem(ObjectGenerator state) {
    switch (state) {
    case ObjectGenerator::InUse: break;
    case ObjectGenerator::None:
        return "the CPU object has no code generator library, although the one the registry names loads: the "
               "object's own discovery failed when it was made (out of memory?)";
    case ObjectGenerator::NoObject:
        return "the code generator library made no generator object for the CPU object (ObjectNew answered 0: out "
               "of memory?)";
    }
    return {};
}

bool Setup::handshake_passed() const noexcept {
    for (const HandshakeCheck& check : handshake_)
        if (!check.answered) return false;
    return true;
}

}  // namespace kxcli
