// Reads registry export text (.reg) into a store. See README.md for the
// accepted syntax.
#ifndef KXPLATFORM_REG_PARSER_HPP
#define KXPLATFORM_REG_PARSER_HPP

#include <cstdint>
#include <string_view>

#include "registry_store.hpp"

namespace kx::platform {

// Never fails on content: what it does not understand it skips, line by
// line, and notes in the store with the reason. Throws only std::bad_alloc.
RegistryStore parse_reg_text(std::string_view text);

// The same into a store that may hold values already: a value read replaces
// one of the same key and name. file is the store's file (add_file) the
// values and skipped lines are noted with.
void read_reg_text(std::string_view text, RegistryStore& store, std::uint32_t file);

}  // namespace kx::platform

#endif  // KXPLATFORM_REG_PARSER_HPP
