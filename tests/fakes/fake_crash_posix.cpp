#include "fake_crash.hpp"

#include <csignal>
#include <cstdlib>

namespace fakegen::detail {

void crash_like_a_wild_pointer() {
    std::raise(SIGSEGV);
    std::abort();  // should a handler return
}

}  // namespace fakegen::detail
