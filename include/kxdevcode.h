/*
 * Device records shared by hosts, the KXCPU_PLC_VA plug-in and code generator
 * libraries. Both are packed, little-endian wire formats: the 32-bit fields
 * stand at the unaligned offsets 2 and 6.
 */
#ifndef KXDEVCODE_H
#define KXDEVCODE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* Device code record: 10 bytes. */
typedef struct DevCode {
    uint8_t DeviceCode;    /* code of the device (device name table code space) */
    uint8_t ExtDeviceCode; /* code of the qualifying device (before a backslash); 0: none */
    uint32_t DeviceNumber; /* the device's number */
    uint32_t ExtNumber;    /* number of the qualifying device; 0: none */
} DevCode;

/* Extended device record: 16 bytes; its first ten bytes are a DevCode. */
typedef struct EDevCode {
    uint8_t DeviceCode;
    uint8_t ExtDeviceCode;
    uint32_t DeviceNumber;
    uint32_t ExtNumber;
    uint16_t Flags;      /* see KX_EDEV_FLAG_* */
    uint16_t ExtraWord;  /* carried through unchanged */
    uint8_t ExtraFlags;  /* see KX_EDEV_EXTRA_* */
    uint8_t ExtraByte;   /* carried through unchanged */
} EDevCode;

#pragma pack(pop)

/* Flags: the designation takes its extension number from the number prefix. */
#define KX_EDEV_FLAG_PREFIX 0x0040u
/* Flags: a number prefix also goes into the high half of ExtNumber. */
#define KX_EDEV_FLAG_HIGH_HALF 0x8000u
/* ExtraFlags: same effect as KX_EDEV_FLAG_HIGH_HALF. */
#define KX_EDEV_EXTRA_HIGH_HALF 0x80u

/* ExtDeviceCode values with a meaning to the plug-in. */
#define KX_EXT_NONE 0x00u        /* no qualifier */
#define KX_EXT_D3 0xD3u          /* qualifier code a generator returns; a prefix turns it into 0xDA */
#define KX_EXT_PREFIXED 0xD8u    /* ExtNumber holds the number prefix (decoded as 0x00) */
#define KX_EXT_PREFIXED_D3 0xDAu /* ExtNumber holds the number prefix (decoded as 0xD3) */

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#define KXDEVCODE_STATIC_ASSERT static_assert
#else
#define KXDEVCODE_STATIC_ASSERT _Static_assert
#endif
KXDEVCODE_STATIC_ASSERT(sizeof(DevCode) == 10, "DevCode is 10 bytes");
KXDEVCODE_STATIC_ASSERT(offsetof(DevCode, DeviceNumber) == 2, "DevCode.DeviceNumber at 2");
KXDEVCODE_STATIC_ASSERT(offsetof(DevCode, ExtNumber) == 6, "DevCode.ExtNumber at 6");
KXDEVCODE_STATIC_ASSERT(sizeof(EDevCode) == 16, "EDevCode is 16 bytes");
KXDEVCODE_STATIC_ASSERT(offsetof(EDevCode, Flags) == 10, "EDevCode.Flags at 10");
KXDEVCODE_STATIC_ASSERT(offsetof(EDevCode, ExtraWord) == 12, "EDevCode.ExtraWord at 12");
KXDEVCODE_STATIC_ASSERT(offsetof(EDevCode, ExtraFlags) == 14, "EDevCode.ExtraFlags at 14");
KXDEVCODE_STATIC_ASSERT(offsetof(EDevCode, ExtraByte) == 15, "EDevCode.ExtraByte at 15");
#undef KXDEVCODE_STATIC_ASSERT

#endif /* KXDEVCODE_H */
