/*
 * KXCPU_PLC_VA: the plug-in's C interface for hosts.
 *
 * A host loads libKXCPU_PLC_VA.so, creates a CPU object with one of the
 * eleven factories, calls operations on it and hands it to DeleteCPU. Every
 * operation export forwards to one slot of the object's operation table
 * (KXCpuOperations; series and model objects have KXSeriesOperations), whose
 * address is the first machine word of every CPU object.
 *
 * The host owns every string, record and buffer it passes. Strings are the
 * platform's kx_wstr (kxplatform.h) and must come from the same
 * libkxplatform the plug-in uses. One CPU object must not be used from two
 * threads at once; different objects may.
 */
#ifndef KXCPU_PLC_VA_H
#define KXCPU_PLC_VA_H

#include <stddef.h>
#include <stdint.h>

#include "kxabi.h"
#include "kxcpu_version.h"
#include "kxdevcode.h"
#include "kxplatform.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KXCPU_BUILDING)
#define KXCPU_API KX_EXPORT
#else
#define KXCPU_API
#endif

/* ---- Result codes -------------------------------------------------------------
 * The one list of every code the plug-in produces: X(name, value, meaning). */
#define KXCPU_RESULT_CODES(X)                                                                     \
    X(KXCPU_OK, 0x00000000u, "success")                                                           \
    X(KXCPU_NOT_PROVIDED, 0x01800001u, "the operation is not provided by this CPU object")        \
    X(KXCPU_NO_MEMORY, 0x01800002u, "memory for a working string cannot be obtained")             \
    X(KXCPU_NO_MEMORY_ITEMS, 0x01800003u, "memory for the list of device items cannot be obtained") \
    X(KXCPU_BAD_DEVICE, 0x01802001u, "the device text is not accepted as a device designation")   \
    X(KXCPU_BAD_NUMBER, 0x01802002u,                                                              \
      "the device number is not accepted: outside the device's range or off its boundary")        \
    X(KXCPU_POINTS_CUT, 0x01802005u,                                                              \
      "the requested points run past the end of the device's range; the point count is cut")      \
    X(KXCPU_BAD_BLOCK, 0x01802006u, "the extended file register block number is not accepted")    \
    X(KXCPU_NO_GENERATOR, 0x04000004u, "no code generator library is selected for the CPU object") \
    X(KXCPU_NO_ENTRY_POINT, 0x04000005u,                                                          \
      "the selected code generator library lacks the entry point")                                \
    X(KXCPU_NO_RANGE, 0x04080003u, "the code generator library holds no range for the device")

enum KXCpuResult {
#define KXCPU_RESULT_ENUM_(name, value, meaning) name = value,
    KXCPU_RESULT_CODES(KXCPU_RESULT_ENUM_)
#undef KXCPU_RESULT_ENUM_
};

/* The name of a result code ("KXCPU_BAD_DEVICE"), or NULL for a code that
   is not the plug-in's own (a code generator library's code). */
static inline const char* kxcpu_result_name(uint32_t code) {
    switch (code) {
#define KXCPU_RESULT_NAME_(name, value, meaning) \
    case value:                                  \
        return #name;
        KXCPU_RESULT_CODES(KXCPU_RESULT_NAME_)
#undef KXCPU_RESULT_NAME_
    }
    return NULL;
}

/* The meaning of a result code in words, or NULL for a code that is not the
   plug-in's own. */
static inline const char* kxcpu_result_meaning(uint32_t code) {
    switch (code) {
#define KXCPU_RESULT_MEANING_(name, value, meaning) \
    case value:                                     \
        return meaning;
        KXCPU_RESULT_CODES(KXCPU_RESULT_MEANING_)
#undef KXCPU_RESULT_MEANING_
    }
    return NULL;
}

/* ---- Request records ------------------------------------------------------------ */

/* A number prefix or point count that is absent. */
#define KXCPU_NONE (-1)

/* DeviceConvert / DeviceConvertEX request kinds. */
#define KXCPU_KIND_CONVERT 0u                /* EDeviceConvert / EDeviceConvertEX */
#define KXCPU_KIND_DETAIL 1u                 /* EDeviceDetailConvert (DeviceConvert only) */
#define KXCPU_KIND_TEXT 3u                   /* EDeviceTextConvert (DeviceConvert only) */
#define KXCPU_KIND_NO_RANGE_CHECK 10u        /* EDeviceConvertNoRangeCheck[EX] */
#define KXCPU_KIND_DETAIL_NO_RANGE_CHECK 11u /* EDeviceDetailConvertNoRangeCheck (DeviceConvert only) */

/* Argument block words (machine words; word 0 is not read):
     1  kx_wstr*    the device text (kind 3: the string that receives the text)
     2  DevCode* / EDevCode* record buffer (kind 3: the const EDevCode* to convert)
     3  int32_t*    point count, read and cut (-1: none)
     4  uint32_t*   receives the access size
     5  uint32_t*   receives the address word */
#define KXCPU_ARGUMENT_WORDS 6u

typedef struct DeviceConvertRequest {
    uint32_t Kind;
    uintptr_t* Arguments;
} DeviceConvertRequest;

typedef struct DeviceCheckConvertRequest {
    kx_wstr Text;         /* in: the device text, optionally "digits TAB device" */
    uint32_t PointCount;  /* in/out: 0xFFFFFFFF for none; cut by the conversion */
    uint32_t DetailFlag;  /* in: 0 kind conversion, otherwise detail conversion */
    kx_wstr ResultText;   /* out: the canonical type text, assigned on success */
    uint32_t AddressWord; /* out */
    uint32_t AccessSize;  /* out: 1 bit device; 2, 3 or 4 */
    uint32_t Radix;       /* out: 10 or 16 */
} DeviceCheckConvertRequest;

/* ---- The operation table ----------------------------------------------------------
 * Slot N is operation N; each takes the CPU object first, in the KX_SLOTCALL
 * convention (kxabi.h). A C++ host may instead declare the class: slot 0 is
 * the scalar deleting destructor (one slot: bit 0 of its flag frees the
 * memory), slots 1 onward are virtual member functions in this order. */
KX_SLOTCALL_DECLARATIONS_BEGIN
typedef struct KXCpuOperations {
    void* (KX_SLOTCALL *Destroy)(void* cpu, uint32_t flag); /* 0: bit 0 set frees the memory */
    uint32_t (KX_SLOTCALL *DeviceConvert)(void* cpu, DeviceConvertRequest* request);
    uint32_t (KX_SLOTCALL *RadixConvert)(void* cpu, kx_wstr text, int32_t radix, int32_t* number);
    uint32_t (KX_SLOTCALL *DeviceCheckConvert)(void* cpu, DeviceCheckConvertRequest* request);
    uint32_t (KX_SLOTCALL *DeviceCheckConvertEX)(void* cpu, DeviceCheckConvertRequest* request);
    uint32_t (KX_SLOTCALL *DeviceConvertEX)(void* cpu, DeviceConvertRequest* request);
    void (KX_SLOTCALL *DeviceCheckTableMake2)(void* cpu, const void* parameter_block, uint32_t cpu_type);
    void (KX_SLOTCALL *DeviceCheckTableMake)(void* cpu, uintptr_t a, uintptr_t b, uintptr_t d);
    uint32_t (KX_SLOTCALL *DevicePointTableSizeGet)(void* cpu);
    uint32_t (KX_SLOTCALL *DevicePointTableAddressGet)(void* cpu, uintptr_t* address);
    void (KX_SLOTCALL *DevicePointTableGet)(void* cpu, void* destination);
    void (KX_SLOTCALL *WorkDeviceTableMake)(void* cpu, const void* source, uint32_t size);
    uint32_t (KX_SLOTCALL *DeviceSequenceConvert)(void* cpu, uint32_t first, uint32_t* word0, uint32_t* word1,
                                      uint32_t* word2, uint32_t* word3, uint32_t sixth,
                                      uint32_t seventh);
    void (KX_SLOTCALL *WorkDeviceConvert)(void* cpu, uint32_t entry, uint32_t offset, DevCode* record,
                              uint32_t* value);
    uint32_t (KX_SLOTCALL *DeviceSizeCheckConvert)(void* cpu, const kx_wstr* text, DevCode* record);
    uint32_t (KX_SLOTCALL *WorkDeviceTableRead)(void* cpu, uint32_t index, uint32_t count, uint32_t* destination);
    uint32_t (KX_SLOTCALL *GetNopCodeData)(void* cpu);
    uint32_t (KX_SLOTCALL *SetCpuData)(void* cpu, uint32_t key, void* record);
    uint32_t (KX_SLOTCALL *DeviceCheckConvertNoRangeCheck)(void* cpu, DeviceCheckConvertRequest* request);
    uint32_t (KX_SLOTCALL *DeviceCheckConvertNoRangeCheckEX)(void* cpu, DeviceCheckConvertRequest* request);
} KXCpuOperations;

/* The extended conversions share one shape. record: DevCode* (10 bytes
   written) for the kind conversions, EDevCode* (16 bytes) for the detail ones. */
typedef uint32_t (KX_SLOTCALL *KXEDeviceConvertFn)(void* cpu, const kx_wstr* text, void* record, int32_t* count,
                                       uint32_t* access_size, uint32_t* address_word);

/* Series and model objects: operations 0 to 30. */
typedef struct KXSeriesOperations {
    KXCpuOperations Base; /* 0 to 19 */
    void (KX_SLOTCALL *ParameterBlockSet)(void* cpu, const void* block, uint32_t size, uintptr_t third,
                              uintptr_t fourth);
    /* *list: kx_task_alloc memory, free it with kx_task_free. */
    uint32_t (KX_SLOTCALL *DeviceItemExtract)(void* cpu, uint32_t word_count, const void* items, uint32_t* count,
                                  const void*** list);
    uint32_t (KX_SLOTCALL *ExtendedFileRegisterConvert)(void* cpu, kx_wstr* text, int32_t* count);
    KXEDeviceConvertFn EDeviceConvert;
    KXEDeviceConvertFn EDeviceConvertEX;
    KXEDeviceConvertFn EDeviceDetailConvert;
    uint32_t (KX_SLOTCALL *EDeviceTextConvert)(void* cpu, const EDevCode* record, kx_wstr* text);
    uint32_t (KX_SLOTCALL *PointCountSplit)(void* cpu, const char16_t* text, int32_t* prefix, kx_wstr* rest);
    KXEDeviceConvertFn EDeviceConvertNoRangeCheck;
    KXEDeviceConvertFn EDeviceConvertNoRangeCheckEX;
    KXEDeviceConvertFn EDeviceDetailConvertNoRangeCheck;
} KXSeriesOperations;
KX_SLOTCALL_DECLARATIONS_END

/* The operation table of a CPU object. */
static inline const KXCpuOperations* kxcpu_operations(const void* cpu) {
    return *(const KXCpuOperations* const*)cpu;
}

/* ---- SetCpuData handshake -------------------------------------------------------------
 * The host passes a key and a record of at least 32 bytes; for each of the
 * three keys below the plug-in writes exactly that key's fields (little-endian,
 * unaligned) and leaves every other byte alone. Unknown keys change nothing. */
#define KXCPU_HANDSHAKE_RECORD_BYTES 32u
#define KXCPU_HANDSHAKE_KEY_IDENTIFY 0x4B580001u  /* who are you */
#define KXCPU_HANDSHAKE_KEY_INTERFACE 0x4B580002u /* which interface */
#define KXCPU_HANDSHAKE_KEY_RECORDS 0x4B580003u   /* which record layouts */

typedef struct KXHandshakeField {
    uint8_t Offset; /* byte offset in the record */
    uint8_t Width;  /* 1, 2 or 4 bytes */
    uint32_t Value;
} KXHandshakeField;

typedef struct KXHandshakeAnswer {
    uint32_t Key;
    uint32_t FieldCount;
    KXHandshakeField Fields[10];
} KXHandshakeAnswer;

/* The agreed answers; a host compares the record with these. */
static const KXHandshakeAnswer kxcpu_handshake_answers[3] = {
    {KXCPU_HANDSHAKE_KEY_IDENTIFY,
     6,
     {{0, 4, 0x5643584Bu}, /* "KXCV" */
      {4, 2, 0x0001u},     /* handshake version */
      {7, 1, 0x56u},       /* 'V' */
      {9, 1, 0x41u},       /* 'A' */
      {12, 4, 0x4B580001u},
      {30, 2, 0xA55Au}}},
    {KXCPU_HANDSHAKE_KEY_INTERFACE,
     8,
     {{0, 2, 31u}, /* exports */
      {2, 2, 31u}, /* operations of a series object */
      {4, 2, 20u}, /* operations of the base object */
      {6, 1, 11u}, /* factories */
      {8, 4, 0x1800001u},
      {13, 4, 0x4000004u},
      {20, 2, 0x0100u},
      {27, 1, 0x5Au}}},
    {KXCPU_HANDSHAKE_KEY_RECORDS,
     10,
     {{0, 1, 10u}, /* sizeof(DevCode) */
      {1, 1, 16u}, /* sizeof(EDevCode) */
      {2, 1, 100u}, /* text buffer units */
      {3, 1, 128u}, /* reverse text buffer units */
      {4, 2, 257u}, /* work device table words */
      {6, 2, 232u}, /* initial device check table size */
      {10, 4, 0x5D400000u}, /* default NOP code */
      {15, 1, 0x3Fu}, /* work device code */
      {16, 4, 32768u}, /* file register points per block */
      {24, 4, 0x7FFFFFFFu}}}, /* series file register point limit */
};

/* 1 when record holds the answer to key (and key is one of the three). */
static inline int kxcpu_handshake_matches(uint32_t key, const void* record) {
    const uint8_t* bytes = (const uint8_t*)record;
    for (unsigned a = 0; a < 3; ++a) {
        const KXHandshakeAnswer* answer = &kxcpu_handshake_answers[a];
        if (answer->Key != key) continue;
        for (uint32_t f = 0; f < answer->FieldCount; ++f) {
            const KXHandshakeField* field = &answer->Fields[f];
            uint32_t value = 0;
            for (unsigned b = 0; b < field->Width; ++b)
                value |= (uint32_t)bytes[field->Offset + b] << (8 * b);
            if (value != field->Value) return 0;
        }
        return 1;
    }
    return 0;
}

/* ---- Exports ------------------------------------------------------------------------------ */

/* The 31 exports, X(name) each, in the order of the interface. The build
   makes the plug-in's export list (version script, .def file) from it. */
#define KXCPU_EXPORTS(X) \
    X(CommunicationCPU) X(CommunicationCPUVA) X(CommunicationCPUVA10) X(CommunicationCPUVA20) \
    X(CommunicationCPUVA30) X(CommunicationCPUVA40) X(CommunicationCPUVA50) \
    X(CommunicationCPUVK60) X(CommunicationCPUVN70) X(CommunicationCPUVP81) \
    X(CommunicationCPUVP82) X(DeleteCPU) X(DeviceConvert) X(RadixConvert) X(DeviceCheckConvert) \
    X(DeviceCheckConvertEX) X(DeviceConvertEX) X(DeviceCheckTableMake2) X(DeviceCheckTableMake) \
    X(DevicePointTableSizeGet) X(DevicePointTableAddressGet) X(DevicePointTableGet) \
    X(WorkDeviceTableMake) X(DeviceSequenceConvert) X(WorkDeviceConvert) \
    X(DeviceSizeCheckConvert) X(WorkDeviceTableRead) X(GetNopCodeData) X(SetCpuData) \
    X(DeviceCheckConvertNoRangeCheck) X(DeviceCheckConvertNoRangeCheckEX)


/* Factories: a new CPU object, or NULL when memory runs out. */
KXCPU_API void* KX_CDECL CommunicationCPU(void);
KXCPU_API void* KX_CDECL CommunicationCPUVA(void);
KXCPU_API void* KX_CDECL CommunicationCPUVA10(void);
KXCPU_API void* KX_CDECL CommunicationCPUVA20(void);
KXCPU_API void* KX_CDECL CommunicationCPUVA30(void);
KXCPU_API void* KX_CDECL CommunicationCPUVA40(void);
KXCPU_API void* KX_CDECL CommunicationCPUVA50(void);
KXCPU_API void* KX_CDECL CommunicationCPUVK60(void);
KXCPU_API void* KX_CDECL CommunicationCPUVN70(void);
KXCPU_API void* KX_CDECL CommunicationCPUVP81(void);
KXCPU_API void* KX_CDECL CommunicationCPUVP82(void);

/* Destroys the object and frees its memory; NULL is ignored. */
KXCPU_API void KX_CDECL DeleteCPU(void* cpu);

KXCPU_API uint32_t KX_CDECL DeviceConvert(void* cpu, DeviceConvertRequest* request);
/* text is handed over by value: the callee releases it. */
KXCPU_API uint32_t KX_CDECL RadixConvert(void* cpu, kx_wstr text, int32_t radix, int32_t* number);
KXCPU_API uint32_t KX_CDECL DeviceCheckConvert(void* cpu, DeviceCheckConvertRequest* request);
KXCPU_API uint32_t KX_CDECL DeviceCheckConvertEX(void* cpu, DeviceCheckConvertRequest* request);
KXCPU_API uint32_t KX_CDECL DeviceConvertEX(void* cpu, DeviceConvertRequest* request);
KXCPU_API void KX_CDECL DeviceCheckTableMake2(void* cpu, const void* parameter_block, uint32_t cpu_type);
/* Passes a, b and d on; has no effect in any class. */
KXCPU_API void KX_CDECL DeviceCheckTableMake(void* cpu, uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d);
KXCPU_API uint32_t KX_CDECL DevicePointTableSizeGet(void* cpu);
KXCPU_API uint32_t KX_CDECL DevicePointTableAddressGet(void* cpu, uintptr_t* address);
KXCPU_API void KX_CDECL DevicePointTableGet(void* cpu, void* destination);
KXCPU_API void KX_CDECL WorkDeviceTableMake(void* cpu, const void* source, uint32_t size);
KXCPU_API uint32_t KX_CDECL DeviceSequenceConvert(void* cpu, uint32_t first, uint32_t* word0, uint32_t* word1,
                                         uint32_t* word2, uint32_t* word3, uint32_t sixth,
                                         uint32_t seventh);
KXCPU_API void KX_CDECL WorkDeviceConvert(void* cpu, uint32_t entry, uint32_t offset, DevCode* record,
                                 uint32_t* value);
KXCPU_API uint32_t KX_CDECL DeviceSizeCheckConvert(void* cpu, const kx_wstr* text, DevCode* record);
KXCPU_API uint32_t KX_CDECL WorkDeviceTableRead(void* cpu, uint32_t index, uint32_t count,
                                       uint32_t* destination);
KXCPU_API uint32_t KX_CDECL GetNopCodeData(void* cpu);
KXCPU_API uint32_t KX_CDECL SetCpuData(void* cpu, uint32_t key, void* record);
KXCPU_API uint32_t KX_CDECL DeviceCheckConvertNoRangeCheck(void* cpu, DeviceCheckConvertRequest* request);
KXCPU_API uint32_t KX_CDECL DeviceCheckConvertNoRangeCheckEX(void* cpu, DeviceCheckConvertRequest* request);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#define KXCPU_STATIC_ASSERT static_assert
#else
#define KXCPU_STATIC_ASSERT _Static_assert
#endif
KXCPU_STATIC_ASSERT(sizeof(KXCpuOperations) == 20 * sizeof(void (*)(void)), "20 operations");
KXCPU_STATIC_ASSERT(sizeof(KXSeriesOperations) == 31 * sizeof(void (*)(void)), "31 operations");
#if UINTPTR_MAX == 0xFFFFFFFFu
KXCPU_STATIC_ASSERT(sizeof(DeviceConvertRequest) == 8, "DeviceConvertRequest is 8 bytes");
KXCPU_STATIC_ASSERT(sizeof(uintptr_t) == 4, "argument block words are 4 bytes");
KXCPU_STATIC_ASSERT(sizeof(DeviceCheckConvertRequest) == 28, "DeviceCheckConvertRequest is 28 bytes");
KXCPU_STATIC_ASSERT(offsetof(DeviceCheckConvertRequest, PointCount) == 4, "PointCount at 4");
KXCPU_STATIC_ASSERT(offsetof(DeviceCheckConvertRequest, DetailFlag) == 8, "DetailFlag at 8");
KXCPU_STATIC_ASSERT(offsetof(DeviceCheckConvertRequest, ResultText) == 12, "ResultText at 12");
KXCPU_STATIC_ASSERT(offsetof(DeviceCheckConvertRequest, AddressWord) == 16, "AddressWord at 16");
KXCPU_STATIC_ASSERT(offsetof(DeviceCheckConvertRequest, AccessSize) == 20, "AccessSize at 20");
KXCPU_STATIC_ASSERT(offsetof(DeviceCheckConvertRequest, Radix) == 24, "Radix at 24");
#endif
#undef KXCPU_STATIC_ASSERT

#endif /* KXCPU_PLC_VA_H */
