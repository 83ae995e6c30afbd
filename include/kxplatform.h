/*
 * kxplatform: the process-wide services shared by hosts, the KXCPU_PLC_VA
 * plug-in and code generator libraries.
 *
 * - the host string type (reference-counted UTF-16),
 * - task memory (one allocator for every library in the process),
 * - a read-only registry backed by a .reg text file or an in-memory store,
 * - dynamic loading of libraries by path, with a lookup observer,
 * - the host framework's module registration,
 * - the version of the library the process runs with.
 *
 * Every function is safe to call from several threads at once.
 */
#ifndef KXPLATFORM_H
#define KXPLATFORM_H

#include <stddef.h>
#include <stdint.h>

#include "kxabi.h"
#include "kxcpu_version.h"
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KXPLATFORM_BUILDING)
#define KXPLATFORM_API KX_EXPORT
#else
#define KXPLATFORM_API
#endif

/* ---- Host string type ------------------------------------------------------
 * One machine word: a pointer to NUL-terminated UTF-16 units with a hidden
 * header in front (length, atomic reference count). NULL is the empty string.
 */
typedef const char16_t* kx_wstr;

/* NULL if count is 0, units is NULL or memory runs out. Embedded NULs are kept. */
KXPLATFORM_API kx_wstr KX_CDECL kx_wstr_from_utf16(const char16_t* units, size_t count);
/* Invalid UTF-8 becomes U+FFFD; NULL for "" (and for a NULL text). */
KXPLATFORM_API kx_wstr KX_CDECL kx_wstr_from_utf8(const char* text);
/* Shares the buffer; never fails. */
KXPLATFORM_API kx_wstr KX_CDECL kx_wstr_copy(kx_wstr s);
/* NULL is fine. */
KXPLATFORM_API void KX_CDECL kx_wstr_release(kx_wstr s);
/* In UTF-16 units. */
KXPLATFORM_API size_t KX_CDECL kx_wstr_length(kx_wstr s);
/* Never NULL: u"" for the empty string. */
KXPLATFORM_API const char16_t* KX_CDECL kx_wstr_units(kx_wstr s);
/* Replaces *s by a new string of the given units (the old one is released).
   count 0 makes *s the empty string (NULL), whatever units is. 0, or -1 when
   memory runs out, s is NULL, or units is NULL with a count (s unchanged). */
KXPLATFORM_API int KX_CDECL kx_wstr_assign(kx_wstr* s, const char16_t* units, size_t count);
/* Writes count units into s itself, NUL-terminated, for a host that hands
   the plug-in one text after another in one string: 0 when s is the only
   reference to its units and has room for count (it has room for as many
   as it was made with); -1, s unchanged, otherwise (for NULL, a count of 0,
   units NULL): make a new string then. */
KXPLATFORM_API int KX_CDECL kx_wstr_overwrite(kx_wstr s, const char16_t* units, size_t count);
/* Bytes the UTF-8 form needs, NUL excluded; writes at most capacity bytes,
   NUL-terminated when capacity > 0 (cut at a character boundary); a lone
   surrogate becomes U+FFFD. out may be NULL when capacity is 0 (size query). */
KXPLATFORM_API size_t KX_CDECL kx_wstr_to_utf8(kx_wstr s, char* out, size_t capacity);

/* ---- Task memory -----------------------------------------------------------
 * On Windows the COM task allocator (CoTaskMemAlloc/CoTaskMemFree), shared by
 * every module of the process whatever its C++ runtime. Elsewhere the global
 * operator new of the process, so a host that replaces it governs task
 * memory too (a Windows DLL keeps the operator new it was linked with).
 * Host strings are task memory as well. */
/* NULL when memory runs out; size 0 gives a unique pointer. Aligned for every
   fundamental type (as the system allocator aligns: on 32-bit Windows that is
   8 bytes, less than max_align_t there). */
KXPLATFORM_API void* KX_CDECL kx_task_alloc(size_t size);
/* NULL is fine. */
KXPLATFORM_API void KX_CDECL kx_task_free(void* p);

/* ---- Registry (read only) ---------------------------------------------------
 * Windows semantics: key paths and value names compare without regard to
 * case; string values are returned as UTF-16 with the terminating NUL counted
 * (as they were stored: a value read needs no NUL). On Windows the default is
 * the machine's registry (HKEY_LOCAL_MACHINE, in the view of the process);
 * elsewhere, and whenever the host chooses one, a store read from .reg text.
 */
typedef struct kx_reg_key_* kx_reg_key;
#define KX_HKEY_LOCAL_MACHINE ((kx_reg_key)(uintptr_t)0x80000002u)
#define KX_REG_SZ 1u
#define KX_REG_EXPAND_SZ 2u /* read as written: nothing expands its %VARIABLES% */
#define KX_REG_OK 0L
#define KX_REG_NOT_FOUND 2L
#define KX_REG_MORE_DATA 234L
/* Besides the codes above: a handle that is not open (closed already, or never
   opened), no room for the key handle's state, a buffer without its size, a
   subkey that starts with a backslash. The machine's registry may answer other
   codes of its own; they are passed through. */
#define KX_REG_INVALID_HANDLE 6L
#define KX_REG_OUT_OF_MEMORY 14L
#define KX_REG_INVALID_PARAMETER 87L
#define KX_REG_BAD_PATHNAME 161L

/* 0, or 2 (not found). root is KX_HKEY_LOCAL_MACHINE or an open key (subkey is
   then relative to it); a NULL or empty subkey opens root itself. Empty path
   components after the first are ignored. An open key keeps reading the store
   it was opened in, even after the host chooses another one. */
KXPLATFORM_API long KX_CDECL kx_reg_open_key(kx_reg_key root, const char16_t* subkey, kx_reg_key* key);
/* 0; 2 no such value; 234 buffer too small (*bytes then holds the size
   needed); data NULL: size query only. *bytes in: the buffer's size in bytes.
   A NULL or empty name is the key's default value. type may be NULL; it is
   written whenever the value exists. */
KXPLATFORM_API long KX_CDECL kx_reg_query_value(kx_reg_key key, const char16_t* name, uint32_t* type,
                                       void* data, uint32_t* bytes);
/* 0, or 6 for a handle that is not open. Closing KX_HKEY_LOCAL_MACHINE is 0. */
KXPLATFORM_API long KX_CDECL kx_reg_close_key(kx_reg_key key);
/* Host: the .reg file to read (a UTF-8 path); 0 or -1 (file unreadable or
   larger than KX_REGISTRY_FILE_MAX_BYTES; the store in use stays). */
KXPLATFORM_API int KX_CDECL kx_registry_use_file(const char* path);
/* The largest registry file read, 16 MiB: a registry file names a few keys,
   and a device such as /dev/zero never ends. */
#define KX_REGISTRY_FILE_MAX_BYTES (16u * 1024u * 1024u)
/* Host or test: an in-memory store parsed from .reg text; 0 or -1. */
KXPLATFORM_API int KX_CDECL kx_registry_use_text(const char* reg_text);
/* Without either call, the file named by the environment variable KX_REGISTRY
   is used, else the default: on Windows the machine's registry, elsewhere
   kxcpu.reg in the directory that holds libkxplatform.so, or when there is
   none there, /etc/kxcpu/kxcpu.reg. That choice is made once, on the first
   use of KX_HKEY_LOCAL_MACHINE; a missing file (or one larger than
   KX_REGISTRY_FILE_MAX_BYTES) is an empty registry. The
   accepted file format is described in platform/README.md. */

/* Which registry the process reads now, for diagnostics. */
#define KX_REGISTRY_UNCHOSEN 0 /* none yet: the default is chosen on first use */
#define KX_REGISTRY_FILE 1     /* a .reg file */
#define KX_REGISTRY_TEXT 2     /* an in-memory store (kx_registry_use_text) */
#define KX_REGISTRY_MACHINE 3  /* the machine's registry */
KXPLATFORM_API int KX_CDECL kx_registry_kind(void);
/* The registry file the process reads now, "" for an in-memory store, the
   view for the machine's registry ("HKEY_LOCAL_MACHINE (32-bit view)"), or
   NULL while none is chosen yet. The text stays valid for the life of the
   process. For diagnostics. */
KXPLATFORM_API const char* KX_CDECL kx_registry_source(void);
/* A line of the .reg text that the reader could not read and skipped: its
   number (from 1) and why, in English, a text that stays valid for the life
   of the process. */
typedef struct kx_reg_skipped_line {
    uint32_t line;
    const char* reason;
} kx_reg_skipped_line;
/* The first skipped lines that a .reg store keeps. */
#define KX_REGISTRY_SKIPPED_LINES_KEPT 1000
/* The lines the .reg store in use now skipped (its file is
   kx_registry_source()), for diagnostics: writes the first of them, in file
   order, into lines, at most capacity and at most
   KX_REGISTRY_SKIPPED_LINES_KEPT (lines may be NULL when capacity is 0), and
   answers how many lines it skipped in all. 0 for the machine's registry and
   while none is chosen yet. */
KXPLATFORM_API size_t KX_CDECL kx_registry_skipped_lines(kx_reg_skipped_line* lines, size_t capacity);
/* The file of the index-th line kx_registry_skipped_lines writes: the
   registry file or one of its fragments (below). NULL past the lines kept.
   The text stays valid for the life of the process. */
KXPLATFORM_API const char* KX_CDECL kx_registry_skipped_line_file(size_t index);
/* Fragments: beside a registry file (kxcpu.reg), the folder named like it
   plus ".d" (kxcpu.reg.d/) may hold more .reg files. They are read after the
   file, in the byte order of their names, a later value replacing an earlier
   one: a package registers its code generator with a fragment of its own.
   A line a fragment cannot be read at is skipped as in the file; a fragment
   that cannot be read at all is skipped line 0 of it. */
/* The file a value of a .reg store came from: the registry file or the
   fragment that set it last ("" for an in-memory store); NULL when there is
   no such value, for the machine's registry and for a handle that is not
   open. The text stays valid for the life of the process. For diagnostics. */
KXPLATFORM_API const char* KX_CDECL kx_reg_value_file(kx_reg_key key, const char16_t* name);

/* ---- Dynamic loading ----------------------------------------------------------
 * Backslashes in the path are taken as '/'. On Windows a path with a folder
 * is made absolute and loaded with LoadLibraryExW(LOAD_WITH_ALTERED_SEARCH_PATH),
 * so that the library's own DLLs are found beside it, and the library is
 * pinned: it stays loaded until the process ends, since a DLL with its own
 * static C++ runtime leaks on every unload. kx_module_free is still called
 * once per load; loading the same path again is then cheap. */
typedef struct kx_module_* kx_module;
/* NULL when it cannot be loaded. */
KXPLATFORM_API kx_module KX_CDECL kx_module_load(const char16_t* path);
/* NULL when absent (or m is NULL). */
KXPLATFORM_API void* KX_CDECL kx_module_symbol(kx_module m, const char* name);
/* NULL is fine. */
KXPLATFORM_API void KX_CDECL kx_module_free(kx_module m);
typedef void (KX_CDECL *kx_symbol_observer)(kx_module m, const char* name, void* context);
/* Called on every kx_module_symbol with a name, found or not (also for a NULL
   module), before the lookup; NULL to stop. Observer and context change
   together. The observer runs under the loader's lock: it may look up symbols
   itself, but must not wait for another thread that does. Once this returns,
   the previous observer is not running on any other thread and is not called
   again. */
KXPLATFORM_API void KX_CDECL kx_module_observe(kx_symbol_observer observer, void* context);
/* Why the calling thread's most recent failed kx_module_load or
   kx_module_symbol failed; "" before any failure. Valid until that thread's
   next failure. */
KXPLATFORM_API const char* KX_CDECL kx_module_last_error(void);

/* ---- Host application framework's module registration ----------------------
 * Registrations are counted per name: each kx_framework_register needs its own
 * kx_framework_unregister, and a name stays registered until the last one.
 * Unregistering a name that is not registered does nothing. */
/* 0, or -1 for a NULL or empty name or when memory runs out. */
KXPLATFORM_API int KX_CDECL kx_framework_register(const char* module_name);
KXPLATFORM_API void KX_CDECL kx_framework_unregister(const char* module_name);
/* 1 or 0. */
KXPLATFORM_API int KX_CDECL kx_framework_is_registered(const char* module_name);

/* ---- Version ---------------------------------------------------------------
 * The version of this libkxplatform, "0.2.0": the KXCPU_VERSION it was built
 * with, which may be newer than the one a host was compiled against
 * (docs/compatibility.md). Never NULL; valid for the life of the process. */
KXPLATFORM_API const char* KX_CDECL kx_platform_version(void);

#ifdef __cplusplus
}
#endif

#endif /* KXPLATFORM_H */
