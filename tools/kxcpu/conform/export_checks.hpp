// The library's exports: each entry point of the contract, with what the
// plug-in answers when it is missing, looked up in a probe (loading the
// library runs its code); and the dynamic symbol table, read from the file
// by kxcpu conform itself.
#ifndef KXCPU_CONFORM_EXPORT_CHECKS_HPP
#define KXCPU_CONFORM_EXPORT_CHECKS_HPP

#include <string>

#include "conform/report.hpp"

namespace kxcli::conform {

void check_symbol_table(Report& report, const std::string& path);

// Without ObjectNew or ObjectDelete the plug-in does not use the library at
// all: why, for the rows of the checks that are not run then; empty when the
// exports the report holds have both.
std::string refusal(const Report& report);

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_EXPORT_CHECKS_HPP
