// Which of the three code generator libraries a CPU type selects, and the
// registry keys that name them: the plug-in's own rules.
#ifndef KXCPU_CLI_GENERATOR_SELECTION_HPP
#define KXCPU_CLI_GENERATOR_SELECTION_HPP

#include "generator/generator_selection.hpp"

namespace kxcli {

using kx::generator::generator_for_cpu_type;
using kx::generator::generator_key;
using kx::generator::GeneratorKey;
using kx::generator::GeneratorKind;
using kx::generator::kCurrentVersionKey;
using kx::generator::kGeneratorKeys;
using kx::generator::kGeneratorNameValue;
using kx::generator::kInstallPathValue;

}  // namespace kxcli

#endif  // KXCPU_CLI_GENERATOR_SELECTION_HPP
