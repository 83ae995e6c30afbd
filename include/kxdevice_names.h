/*
 * The device name table: every device code a record may carry, with the
 * device's name, its kind, the radix its numbers are written in and its
 * family. A code generator library writes these codes into DeviceCode (and
 * a qualifier's into ExtDeviceCode): the plug-in names, sizes and checks a
 * device by its code alone, and kxcpu conform fails a library whose record
 * for a name is not that name's code here (D100 must give DeviceCode 0x20).
 *
 * KX_DEVICE_NAME_TABLE(X) calls X(name, code, kind, radix, family) for each
 * row, in the order the plug-in searches them; name is a string literal.
 * Only the low 8 bits of a code are compared. BL has two rows: the device
 * (0x72) and the qualifier before a backslash (0xD2).
 */
#ifndef KXDEVICE_NAMES_H
#define KXDEVICE_NAMES_H

/* kind: 1 a bit device; 2, 3 or 4 a word device of that access size. */
#define KX_DEVICE_KIND_BIT 1

/* family */
#define KX_DEVICE_FAMILY_BIT 1       /* a bit device: M0, X1F */
#define KX_DEVICE_FAMILY_WORD 2      /* a word device: D100, W1F */
#define KX_DEVICE_FAMILY_QUALIFIER 3 /* names the module or network before a backslash: U3E0\G10 */

#define KX_DEVICE_NAME_TABLE(X)                                                                                 \
    X("M", 0x01, 1, 10, 1) X("SM", 0x02, 1, 10, 1) X("L", 0x03, 1, 10, 1) X("F", 0x04, 1, 10, 1)             \
    X("V", 0x05, 1, 10, 1) X("S", 0x08, 1, 10, 1) X("X", 0x10, 1, 16, 1) X("Y", 0x11, 1, 16, 1)              \
    X("FX", 0x12, 1, 16, 1) X("FY", 0x13, 1, 16, 1) X("B", 0x14, 1, 16, 1) X("SB", 0x15, 1, 16, 1)           \
    X("DX", 0x16, 1, 16, 1) X("DY", 0x17, 1, 16, 1) X("D", 0x20, 2, 10, 2) X("SD", 0x21, 2, 10, 2)           \
    X("FD", 0x22, 2, 10, 2) X("G", 0x23, 2, 10, 2) X("R", 0x27, 2, 10, 2) X("ZR", 0x28, 2, 10, 2)            \
    X("RD", 0x2C, 2, 10, 2) X("HG", 0x2E, 2, 10, 2) X("W", 0x30, 2, 16, 2) X("SW", 0x31, 2, 16, 2)           \
    X("Q", 0x3F3F, 2, 16, 2) X("TC", 0x40, 1, 10, 1) X("TS", 0x41, 1, 10, 1) X("TN", 0x42, 2, 10, 2)         \
    X("CC", 0x44, 1, 10, 1) X("CS", 0x45, 1, 10, 1) X("CN", 0x46, 2, 10, 2) X("STC", 0x48, 1, 10, 1)         \
    X("STS", 0x49, 1, 10, 1) X("STN", 0x4A, 2, 10, 2) X("LTC", 0x50, 1, 10, 1) X("LTS", 0x51, 1, 10, 1)      \
    X("LTN", 0x52, 4, 10, 2) X("LCC", 0x54, 1, 10, 1) X("LCS", 0x55, 1, 10, 1) X("LCN", 0x56, 3, 10, 2)      \
    X("LSTC", 0x58, 1, 10, 1) X("LSTS", 0x59, 1, 10, 1) X("LSTN", 0x5A, 4, 10, 2) X("Z", 0x60, 2, 10, 2)     \
    X("LZ", 0x62, 3, 10, 2) X("BL", 0x72, 1, 10, 1) X("U", 0xD0, 2, 16, 3) X("J", 0xD1, 2, 10, 3)            \
    X("BL", 0xD2, 1, 10, 3) X("GV:", 0xE3, 2, 10, 2) X("UV:", 0xE8, 2, 10, 2) X("LV:", 0xEA, 2, 10, 2)       \
    X("LLV:", 0xEB, 2, 10, 2)

/* The number of rows. */
#define KX_DEVICE_NAME_COUNT 53

#endif /* KXDEVICE_NAMES_H */
