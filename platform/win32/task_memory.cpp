// Task memory: the COM task allocator, which every library in the process
// (and memory that a code generator library hands back) shares.
#include <objbase.h>

#include "kxplatform.h"

extern "C" {

void* kx_task_alloc(size_t size) {
    // CoTaskMemAlloc(0) already answers a unique, non-null pointer.
    return CoTaskMemAlloc(size);
}

void kx_task_free(void* p) {
    CoTaskMemFree(p);
}

}  // extern "C"
