// A registry file and its drop-in fragments: the .reg files of the folder
// named like the file plus ".d" (kxcpu.reg.d/), read after the file in the
// byte order of their names, a later value replacing an earlier one. So a
// package registers its code generator with a fragment of its own and edits
// no other package's file.
#ifndef KXPLATFORM_REGISTRY_FILES_HPP
#define KXPLATFORM_REGISTRY_FILES_HPP

#include <memory>
#include <optional>
#include <string>

#include "registry_store.hpp"

namespace kx::platform {

// The whole file, its name in UTF-8; nothing if it cannot be opened or read
// (a directory, say) or holds more than KX_REGISTRY_FILE_MAX_BYTES.
std::optional<std::string> read_registry_file(const std::string& path);

// The store of the file (its contents as read; empty when it is missing)
// and of its fragments. A fragment that cannot be read is a skipped line 0
// of it. Throws only std::bad_alloc.
std::shared_ptr<const RegistryStore> read_registry_files(const std::string& path, std::string_view contents);

}  // namespace kx::platform

#endif  // KXPLATFORM_REGISTRY_FILES_HPP
