#include "child_process/parent_death.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

namespace kx::process {

void follow_parent(pid_t parent) noexcept {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before the request was made is not followed.
    if (::getppid() != parent) std::_Exit(1);
}

}  // namespace kx::process
