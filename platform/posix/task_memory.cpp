// Task memory: the one allocator that every library in the process shares.
// It goes through the global operator new, so that a host (or a test) that
// replaces operator new also governs what this library hands out.
#include <new>

#include "kxplatform.h"

extern "C" {

void* kx_task_alloc(size_t size) {
    // operator new(0) already answers a unique, non-null pointer.
    return ::operator new(size, std::nothrow);
}

void kx_task_free(void* p) {
    ::operator delete(p);
}

}  // extern "C"
