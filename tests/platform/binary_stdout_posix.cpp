#include "binary_stdout.hpp"

namespace kx::test {

void make_stdout_binary() {}  // no translation to switch off

}  // namespace kx::test
