// The process's environment variables, in UTF-8: read from the wide
// environment on Windows (the narrow one is in the ANSI code page and loses
// what it cannot show), as bytes elsewhere.
#ifndef KXPLATFORM_ENVIRONMENT_HPP
#define KXPLATFORM_ENVIRONMENT_HPP

#include <optional>
#include <string>

namespace kx::platform::environment {

// The value of the variable; nothing when it is unset or empty. Throws only
// std::bad_alloc.
std::optional<std::string> variable(const char* name);

}  // namespace kx::platform::environment

#endif  // KXPLATFORM_ENVIRONMENT_HPP
