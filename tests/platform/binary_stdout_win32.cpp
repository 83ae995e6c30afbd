#include "binary_stdout.hpp"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace kx::test {

void make_stdout_binary() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace kx::test
