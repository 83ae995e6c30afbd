// The library's exports, checked by kxcpu conform itself: each entry point
// of the contract, with what the plug-in answers when it is missing, and the
// dynamic symbol table read from the file.
#ifndef KXCPU_CONFORM_EXPORT_CHECKS_HPP
#define KXCPU_CONFORM_EXPORT_CHECKS_HPP

#include <string>

#include "conform/generator_api.hpp"
#include "conform/report.hpp"

namespace kxcli::conform {

void check_exports(Report& report, const std::string& path, const GeneratorApi& api);

// Without ObjectNew or ObjectDelete the plug-in does not use the library at
// all: why, for the rows of the checks that are not run then.
std::string refusal(const GeneratorApi& api);

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_EXPORT_CHECKS_HPP
