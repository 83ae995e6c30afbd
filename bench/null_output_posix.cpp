/*
 * Hands every caller the same write-only /dev/null descriptor.
 */
#include "null_output.hpp"

#include <fcntl.h>

namespace kxbench {

int null_output() {
    // If open fails, the -1 is kept for later calls.
    static const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

}  // namespace kxbench
