/* The sized operator delete(void*, unsigned) that the MSVC ABI object refers
   to, under its MSVC name. The object never deletes through it (the plug-in's
   destructor frees its own memory), but its deleting path names it. */
#include <stddef.h>

#if defined(_WIN64)
void kx_msvc_sized_delete(void* p, size_t size) __asm__("\"??3@YAXPEAX_K@Z\"");
#else
void kx_msvc_sized_delete(void* p, size_t size) __asm__("\"??3@YAXPAXI@Z\"");
#endif

void kx_msvc_sized_delete(void* p, size_t size) {
    (void)p;
    (void)size;
}
