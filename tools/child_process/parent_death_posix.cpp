#include "child_process/parent_death.hpp"

namespace kx::process {

void follow_parent(pid_t) noexcept {}

}  // namespace kx::process
