/*
 * The code generator library contract.
 *
 * A code generator library parses device designations and builds device
 * records for one family of CPU types. The KXCPU_PLC_VA plug-in finds it
 * through the registry, loads it by path and binds these entry points by
 * name. All of them use the C calling convention; none may let an exception
 * escape. Texts are NUL-terminated UTF-16.
 *
 * Every entry point but ObjectNew and ObjectDelete takes the generator
 * object first and returns a result code, 0 for success.
 *
 * A library defines each entry point it provides with KX_EXPORT (kxabi.h),
 * e.g. `KX_EXPORT uint32_t KX_CDECL Close(kx_gen g) { ... }`, and exports
 * nothing else.
 *
 * The entry points' prototypes (ObjectNew, Open, Close, ...) are global names
 * without a prefix, so the header declares them only for the library that
 * defines them: its source says so with one line before the include,
 *
 *     #define KX_GEN_DECLARE_ENTRY_POINTS
 *     #include "kxcodegen.h"
 *
 * Everyone else (the plug-in, hosts, tools) binds the entry points by name
 * and uses the function pointer types kx_gen_<name>_fn.
 */
#ifndef KXCODEGEN_H
#define KXCODEGEN_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "kxabi.h"
#include "kxcpu_version.h"
#include "kxdevcode.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The 13 entry points the plug-in binds by name, X(name) each, in the order
   of its cache; kx_gen_<name>_fn below is each one's type. */
#define KX_GEN_ENTRY_POINTS(X)                                                                 \
    X(Open) X(Close) X(SetParameterBlock) X(ChangePToMcode) X(ChangeTextToDevcode)              \
    X(ChangeTextToEdevcode) X(ChangeEdevToTextcode) X(ChangeEDevListToMonitorSequence)          \
    X(CheckDeviceKind) X(CheckEDeviceKind) X(CheckEDeviceKindDetail) X(CheckEDeviceRange)       \
    X(ReadEDeviceRange)

/* Every function a code generator library exports: the two object functions
   and the entry points. */
#define KX_GEN_EXPORTS(X) X(ObjectNew) X(ObjectDelete) KX_GEN_ENTRY_POINTS(X)

/* A generator object handle: one machine word. */
typedef uintptr_t kx_gen;

/* ReadEDeviceRange: the library holds no range for this device. */
#define KX_GEN_NO_RANGE 0x4080003u

/* Length, in UTF-16 units, of the text buffer that ChangeTextToDevcode and
   ChangeTextToEdevcode read (the text has at most 99 units and its NUL). */
#define KX_GEN_TEXT_UNITS 100u
/* Length, in UTF-16 units, of the buffer that ChangeEdevToTextcode fills. */
#define KX_GEN_REVERSE_TEXT_UNITS 128u

/* Option words the plug-in passes. */
#define KX_GEN_OPTION_DEVCODE 7u    /* ChangeTextToDevcode, ChangeEdevToTextcode */
#define KX_GEN_OPTION_EDEVCODE 0x47u /* ChangeTextToEdevcode */

/*
 * The request block of ChangePToMcode: six machine words (24 bytes in an
 * i386 build). On the call Code is 0; on success it holds memory from
 * kx_task_alloc whose first 4 bytes (little-endian) are the code word, and
 * the caller frees it with kx_task_free.
 */
typedef struct KXProgramRequest {
    uintptr_t Code;          /* out: task memory holding the code */
    uintptr_t InputLength;   /* in: bytes of input */
    uintptr_t Input;         /* in: address of the input bytes */
    uintptr_t Reserved[3];   /* in: 0 */
} KXProgramRequest;

/* Function pointer types of the entry points, for binding by name. */
typedef kx_gen (KX_CDECL *kx_gen_ObjectNew_fn)(void);
typedef void (KX_CDECL *kx_gen_ObjectDelete_fn)(kx_gen);
typedef uint32_t (KX_CDECL *kx_gen_Open_fn)(kx_gen, uint32_t, const void* const*, uint32_t);
typedef uint32_t (KX_CDECL *kx_gen_Close_fn)(kx_gen);
typedef uint32_t (KX_CDECL *kx_gen_SetParameterBlock_fn)(kx_gen, const void* const*, uint32_t);
typedef uint32_t (KX_CDECL *kx_gen_ChangePToMcode_fn)(kx_gen, uintptr_t*, uint32_t*);
typedef uint32_t (KX_CDECL *kx_gen_ChangeTextToDevcode_fn)(kx_gen, const char16_t*, uint32_t, DevCode*);
typedef uint32_t (KX_CDECL *kx_gen_ChangeTextToEdevcode_fn)(kx_gen, const char16_t*, uint32_t, EDevCode*);
typedef uint32_t (KX_CDECL *kx_gen_ChangeEdevToTextcode_fn)(kx_gen, const EDevCode*, uint32_t, char16_t*);
typedef uint32_t (KX_CDECL *kx_gen_ChangeEDevListToMonitorSequence_fn)(kx_gen, uint32_t, EDevCode*, uint32_t,
                                                              uint32_t, uint32_t);
typedef uint32_t (KX_CDECL *kx_gen_CheckDeviceKind_fn)(kx_gen, const DevCode*, uint32_t*);
typedef uint32_t (KX_CDECL *kx_gen_CheckEDeviceKind_fn)(kx_gen, const EDevCode*, int16_t*);
typedef uint32_t (KX_CDECL *kx_gen_CheckEDeviceKindDetail_fn)(kx_gen, const EDevCode*, int16_t*, int16_t*);
typedef uint32_t (KX_CDECL *kx_gen_CheckEDeviceRange_fn)(kx_gen, const EDevCode*, uint16_t*);
typedef uint32_t (KX_CDECL *kx_gen_ReadEDeviceRange_fn)(kx_gen, const EDevCode*, int64_t*, int64_t*);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(KXProgramRequest) == 6 * sizeof(uintptr_t), "six machine words");
#else
_Static_assert(sizeof(KXProgramRequest) == 6 * sizeof(uintptr_t), "six machine words");
#endif

#endif /* KXCODEGEN_H */

/* The prototypes, for the source of a code generator library: declared when
   KX_GEN_DECLARE_ENTRY_POINTS is defined at any include of this header. */
#if defined(KX_GEN_DECLARE_ENTRY_POINTS) && !defined(KXCODEGEN_H_ENTRY_POINTS)
#define KXCODEGEN_H_ENTRY_POINTS

#ifdef __cplusplus
extern "C" {
#endif

kx_gen KX_CDECL ObjectNew(void);
void KX_CDECL ObjectDelete(kx_gen g);

/* Opens the generator for a CPU type with the host's device items (each a
   pointer to a parameter item: 32-bit length in 16-bit words, 16-bit
   identifier, data). 0: opened. */
uint32_t KX_CDECL Open(kx_gen g, uint32_t cpu_type, const void* const* items, uint32_t count);
/* May come twice before ObjectDelete. */
uint32_t KX_CDECL Close(kx_gen g);
uint32_t KX_CDECL SetParameterBlock(kx_gen g, const void* const* items, uint32_t count);
/* request: the six words of KXProgramRequest. */
uint32_t KX_CDECL ChangePToMcode(kx_gen g, uintptr_t* request, uint32_t* value);
/* text: KX_GEN_TEXT_UNITS units; option 7. 0: record filled. */
uint32_t KX_CDECL ChangeTextToDevcode(kx_gen g, const char16_t* text, uint32_t option, DevCode* record);
/* text: KX_GEN_TEXT_UNITS units; option 0x47. 0: all 16 bytes filled. */
uint32_t KX_CDECL ChangeTextToEdevcode(kx_gen g, const char16_t* text, uint32_t option, EDevCode* record);
/* text: KX_GEN_REVERSE_TEXT_UNITS units; 0: NUL-terminated text written. */
uint32_t KX_CDECL ChangeEdevToTextcode(kx_gen g, const EDevCode* record, uint32_t option, char16_t* text);
/* 0: records rewritten in place. */
uint32_t KX_CDECL ChangeEDevListToMonitorSequence(kx_gen g, uint32_t value, EDevCode* list, uint32_t count,
                                         uint32_t value2, uint32_t value3);
/* 0 and *flag non-zero: the record names a device. */
uint32_t KX_CDECL CheckDeviceKind(kx_gen g, const DevCode* record, uint32_t* flag);
/* 0: *kind written (1 to 8 are the kinds the plug-in knows). */
uint32_t KX_CDECL CheckEDeviceKind(kx_gen g, const EDevCode* record, int16_t* kind);
/* 0: *kind (1 to 10) and *detail (2 to 5 decimal, 6 hexadecimal) written. */
uint32_t KX_CDECL CheckEDeviceKindDetail(kx_gen g, const EDevCode* record, int16_t* kind, int16_t* detail);
/* 0 and *flag not 1: in range. */
uint32_t KX_CDECL CheckEDeviceRange(kx_gen g, const EDevCode* record, uint16_t* flag);
/* KX_GEN_NO_RANGE: no range held; any other answer: both written. */
uint32_t KX_CDECL ReadEDeviceRange(kx_gen g, const EDevCode* record, int64_t* bound, int64_t* extension);

#ifdef __cplusplus
}
#endif

#endif /* KX_GEN_DECLARE_ENTRY_POINTS */
