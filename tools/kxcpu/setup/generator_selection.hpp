// Which of the three code generator libraries a CPU type selects, and the
// registry keys that name them: the plug-in's own rules.
#ifndef KXCPU_CLI_GENERATOR_SELECTION_HPP
#define KXCPU_CLI_GENERATOR_SELECTION_HPP

#include "bridge/generator_selection.hpp"

namespace kxcli {

using kx::bridge::generator_for_cpu_type;
using kx::bridge::generator_key;
using kx::bridge::GeneratorKey;
using kx::bridge::GeneratorKind;
using kx::bridge::kCurrentVersionKey;
using kx::bridge::kGeneratorKeys;
using kx::bridge::kGeneratorNameValue;
using kx::bridge::kInstallPathValue;

}  // namespace kxcli

#endif  // KXCPU_CLI_GENERATOR_SELECTION_HPP
