#include "fake_crash.hpp"

#include <windows.h>

#include <cstdlib>

namespace fakegen::detail {

// raise would run the exit handlers.
void crash_like_a_wild_pointer() {
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    std::abort();  // should a handler return
}

}  // namespace fakegen::detail
