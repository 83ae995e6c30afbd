/*
 * A small but complete code generator library: five devices of the device
 * name table, M, D (decimal) and X, Y, W (hexadecimal), written as a name
 * and a number ("D100", "x1f"), nothing else. Every entry point of
 * kxcodegen.h is here; docs/writing-a-generator.md explains what the plug-in
 * does with each answer. Device ranges come from the device points items
 * (identifier 0x3400) the host hands Open and SetParameterBlock, in the
 * reference generator's format (kxcodegen_reference.h).
 */
#include <stdlib.h>
#include <string.h>

#define KX_GEN_DECLARE_ENTRY_POINTS /* the prototypes of the entry points this file defines */
#include "kxcodegen.h"
#include "kxplatform.h"

/* This library's result codes. The plug-in turns any failure of a
   conversion into its own code; kxcpu shows these with --json. */
#define MINIMAL_NULL_ARGUMENT 0x04090001u
#define MINIMAL_BAD_TEXT 0x04090002u   /* not a device of this library with a number */
#define MINIMAL_BAD_RECORD 0x04090003u /* a record no text of this library gives */
#define MINIMAL_NO_MEMORY 0x04090004u
#define MINIMAL_NOT_NOP 0x04090005u    /* ChangePToMcode: not the NOP program */

#define NO_RANGE 0xFFFFFFFFu

typedef struct Device {
    char name;
    uint8_t code;      /* of the device name table */
    int16_t kind;      /* 1 bit device, 2 word device */
    unsigned radix;    /* 10 or 16 */
    uint32_t points;   /* default range */
} Device;

static const Device kDevices[] = {
    {'M', 0x01, 1, 10, 8192}, {'X', 0x10, 1, 16, 8192}, {'Y', 0x11, 1, 16, 8192},
    {'D', 0x20, 2, 10, 12288}, {'W', 0x30, 2, 16, 8192},
};
#define DEVICE_COUNT (sizeof kDevices / sizeof kDevices[0])

/* A generator object: the ranges it was opened with. */
typedef struct Generator {
    uint32_t points[DEVICE_COUNT];
} Generator;

static Generator* generator_of(kx_gen g) { return (Generator*)g; }

static const Device* device_by_code(uint8_t code) {
    for (size_t i = 0; i < DEVICE_COUNT; ++i)
        if (kDevices[i].code == code) return &kDevices[i];
    return NULL;
}

/* The device points item: 32-bit length in 16-bit words (header included),
   identifier 0x3400, then entries of three words: code, points (low word
   first). A later entry replaces an earlier one. */
static void load_ranges(Generator* gen, const void* const* items, uint32_t count) {
    for (size_t i = 0; i < DEVICE_COUNT; ++i) gen->points[i] = kDevices[i].points;
    for (uint32_t i = 0; items != NULL && i < count; ++i) {
        const uint16_t* words = (const uint16_t*)items[i];
        if (words == NULL) continue;
        const uint32_t length = words[0] | (uint32_t)words[1] << 16;
        if (length < 3 || words[2] != 0x3400) continue;
        for (uint32_t e = 0; e < (length - 3) / 3 && e < 256; ++e) {
            const uint16_t* entry = words + 3 + 3 * e;
            const Device* device = device_by_code((uint8_t)entry[0]);
            if (device != NULL) gen->points[device - kDevices] = entry[1] | (uint32_t)entry[2] << 16;
        }
    }
}

/* "D100", "x1F": a device name, then at least one digit of its radix; the
   number fits in 32 bits. */
static uint32_t parse(const char16_t* text, EDevCode* record) {
    memset(record, 0, sizeof *record);
    size_t length = 0;
    while (length < KX_GEN_TEXT_UNITS && text[length] != 0) ++length;
    if (length < 2 || length == KX_GEN_TEXT_UNITS) return MINIMAL_BAD_TEXT;
    const char16_t letter = text[0] >= u'a' && text[0] <= u'z' ? (char16_t)(text[0] - 32) : text[0];
    const Device* device = NULL;
    for (size_t i = 0; i < DEVICE_COUNT; ++i)
        if (kDevices[i].name == letter) device = &kDevices[i];
    if (device == NULL) return MINIMAL_BAD_TEXT;
    uint64_t number = 0;
    for (size_t i = 1; i < length; ++i) {
        const char16_t c = text[i];
        unsigned digit = 16;
        if (c >= u'0' && c <= u'9') digit = (unsigned)(c - u'0');
        else if (c >= u'A' && c <= u'F') digit = (unsigned)(c - u'A' + 10);
        else if (c >= u'a' && c <= u'f') digit = (unsigned)(c - u'a' + 10);
        if (digit >= device->radix) return MINIMAL_BAD_TEXT;
        number = number * device->radix + digit;
        if (number > 0xFFFFFFFFu) return MINIMAL_BAD_TEXT;
    }
    record->DeviceCode = device->code;
    record->DeviceNumber = (uint32_t)number;
    return 0;
}

/* Only what parse() gives: a device of the table and its number. */
static const Device* device_of(const EDevCode* record) {
    if (record->ExtDeviceCode != 0 || record->ExtNumber != 0 || record->Flags != 0 || record->ExtraWord != 0 ||
        record->ExtraFlags != 0 || record->ExtraByte != 0)
        return NULL;
    return device_by_code(record->DeviceCode);
}

KX_EXPORT kx_gen KX_CDECL ObjectNew(void) {
    Generator* gen = (Generator*)calloc(1, sizeof *gen);
    if (gen != NULL) load_ranges(gen, NULL, 0);
    return (kx_gen)gen;
}

KX_EXPORT void KX_CDECL ObjectDelete(kx_gen g) { free(generator_of(g)); }

/* The CPU type does not change this library's answers. */
KX_EXPORT uint32_t KX_CDECL Open(kx_gen g, uint32_t cpu_type, const void* const* items, uint32_t count) {
    (void)cpu_type;
    if (g == 0) return MINIMAL_NULL_ARGUMENT;
    load_ranges(generator_of(g), items, count);
    return 0;
}

KX_EXPORT uint32_t KX_CDECL Close(kx_gen g) { return g == 0 ? MINIMAL_NULL_ARGUMENT : 0; }

KX_EXPORT uint32_t KX_CDECL SetParameterBlock(kx_gen g, const void* const* items, uint32_t count) {
    return Open(g, 0, items, count);
}

/* The NOP program, the two bytes 02 02, is the code word 0x5D400000: 4 bytes
   of task memory that the plug-in frees with kx_task_free. */
KX_EXPORT uint32_t KX_CDECL ChangePToMcode(kx_gen g, uintptr_t* request, uint32_t* value) {
    if (g == 0 || request == NULL) return MINIMAL_NULL_ARGUMENT;
    const KXProgramRequest* program = (const KXProgramRequest*)request;
    const uint8_t* input = (const uint8_t*)program->Input;
    if (program->InputLength != 2 || input == NULL || input[0] != 2 || input[1] != 2) return MINIMAL_NOT_NOP;
    uint8_t* code = (uint8_t*)kx_task_alloc(4);
    if (code == NULL) return MINIMAL_NO_MEMORY;
    const uint8_t nop[4] = {0x00, 0x00, 0x40, 0x5D}; /* 0x5D400000, little-endian */
    memcpy(code, nop, sizeof nop);
    request[0] = (uintptr_t)code;
    if (value != NULL) *value = 4;
    return 0;
}

KX_EXPORT uint32_t KX_CDECL ChangeTextToEdevcode(kx_gen g, const char16_t* text, uint32_t option, EDevCode* record) {
    (void)option;
    if (g == 0 || text == NULL || record == NULL) return MINIMAL_NULL_ARGUMENT;
    return parse(text, record);
}

KX_EXPORT uint32_t KX_CDECL ChangeTextToDevcode(kx_gen g, const char16_t* text, uint32_t option, DevCode* record) {
    (void)option;
    if (g == 0 || text == NULL || record == NULL) return MINIMAL_NULL_ARGUMENT;
    EDevCode full;
    const uint32_t result = parse(text, &full);
    memcpy(record, &full, sizeof *record); /* the first ten bytes */
    return result;
}

/* The canonical text, upper case, without leading zeros; the rest of the
   128 units zero. */
KX_EXPORT uint32_t KX_CDECL ChangeEdevToTextcode(kx_gen g, const EDevCode* record, uint32_t option, char16_t* text) {
    (void)option;
    if (g == 0 || record == NULL || text == NULL) return MINIMAL_NULL_ARGUMENT;
    memset(text, 0, KX_GEN_REVERSE_TEXT_UNITS * sizeof *text);
    const Device* device = device_of(record);
    if (device == NULL) return MINIMAL_BAD_RECORD;
    char16_t digits[12];
    size_t n = 0;
    uint32_t number = record->DeviceNumber;
    do {
        digits[n++] = (char16_t)"0123456789ABCDEF"[number % device->radix];
        number /= device->radix;
    } while (number != 0);
    text[0] = (char16_t)device->name;
    for (size_t i = 0; i < n; ++i) text[1 + i] = digits[n - 1 - i];
    return 0;
}

/* A monitor reads 16-bit words: a bit device's number goes down to a
   multiple of 16. One bad record leaves the whole list as it was. */
KX_EXPORT uint32_t KX_CDECL ChangeEDevListToMonitorSequence(kx_gen g, uint32_t value, EDevCode* list, uint32_t count,
                                                            uint32_t value2, uint32_t value3) {
    (void)value, (void)value2, (void)value3;
    if (g == 0 || (list == NULL && count != 0)) return MINIMAL_NULL_ARGUMENT;
    for (uint32_t i = 0; i < count; ++i)
        if (device_of(&list[i]) == NULL) return MINIMAL_BAD_RECORD;
    for (uint32_t i = 0; i < count; ++i)
        if (device_of(&list[i])->kind == 1) list[i].DeviceNumber &= ~(uint32_t)15;
    return 0;
}

/* The size class of the device: 1 bit, 2 word. */
KX_EXPORT uint32_t KX_CDECL CheckDeviceKind(kx_gen g, const DevCode* record, uint32_t* flag) {
    if (g == 0 || record == NULL || flag == NULL) return MINIMAL_NULL_ARGUMENT;
    const Device* device = device_by_code(record->DeviceCode);
    *flag = device != NULL ? (uint32_t)device->kind : 0;
    return device != NULL ? 0 : MINIMAL_BAD_RECORD;
}

/* Read from DeviceCode alone: the plug-in's check-convert asks with a record
   that holds nothing else. */
KX_EXPORT uint32_t KX_CDECL CheckEDeviceKind(kx_gen g, const EDevCode* record, int16_t* kind) {
    if (g == 0 || record == NULL || kind == NULL) return MINIMAL_NULL_ARGUMENT;
    const Device* device = device_by_code(record->DeviceCode);
    *kind = device != NULL ? device->kind : 0;
    return device != NULL ? 0 : MINIMAL_BAD_RECORD;
}

/* The detail value: 6 for the hexadecimal devices, 2 a decimal bit device,
   3 a decimal word device. */
KX_EXPORT uint32_t KX_CDECL CheckEDeviceKindDetail(kx_gen g, const EDevCode* record, int16_t* kind, int16_t* detail) {
    if (g == 0 || record == NULL || kind == NULL || detail == NULL) return MINIMAL_NULL_ARGUMENT;
    const Device* device = device_by_code(record->DeviceCode);
    *kind = device != NULL ? device->kind : 0;
    *detail = device == NULL ? 0 : device->radix == 16 ? 6 : device->kind == 1 ? 2 : 3;
    return device != NULL ? 0 : MINIMAL_BAD_RECORD;
}

/* Flag 1: the number lies at or past the device's points. */
KX_EXPORT uint32_t KX_CDECL CheckEDeviceRange(kx_gen g, const EDevCode* record, uint16_t* flag) {
    if (g == 0 || record == NULL || flag == NULL) return MINIMAL_NULL_ARGUMENT;
    const Device* device = device_of(record);
    *flag = 1;
    if (device == NULL) return MINIMAL_BAD_RECORD;
    const uint32_t points = generator_of(g)->points[device - kDevices];
    *flag = points != NO_RANGE && record->DeviceNumber >= points;
    return 0;
}

/* The bound the plug-in checks point counts against; KX_GEN_NO_RANGE for a
   device without a range. */
KX_EXPORT uint32_t KX_CDECL ReadEDeviceRange(kx_gen g, const EDevCode* record, int64_t* bound, int64_t* extension) {
    if (g == 0 || record == NULL || bound == NULL || extension == NULL) return MINIMAL_NULL_ARGUMENT;
    *bound = 0;
    *extension = 0;
    const Device* device = device_by_code(record->DeviceCode);
    if (device == NULL) return MINIMAL_BAD_RECORD;
    const uint32_t points = generator_of(g)->points[device - kDevices];
    if (points == NO_RANGE) return KX_GEN_NO_RANGE;
    *bound = points;
    return 0;
}
