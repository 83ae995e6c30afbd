/*
 * libkxcodegen.so, the reference code generator library: the values a host
 * developer needs to predict its answers. The entry points themselves are
 * those of kxcodegen.h; README.md beside this folder explains the grammar.
 */
#ifndef KXCODEGEN_REFERENCE_H
#define KXCODEGEN_REFERENCE_H

#include "kxcodegen.h"

/* ---- Result codes (0 is success) ------------------------------------------ */
#define KX_CG_NULL_ARGUMENT 0x4080001u     /* a null handle or a required pointer is null */
#define KX_CG_NOT_OPEN 0x4080002u          /* Open has not succeeded, or Close came since */
/* 0x4080003 is KX_GEN_NO_RANGE: ReadEDeviceRange holds no range for the device */
#define KX_CG_TEXT_UNTERMINATED 0x4080004u /* no NUL within the 100 units of the text buffer */
#define KX_CG_BAD_CHARACTER 0x4080005u     /* a blank, TAB, sign or other character outside
                                              the grammar */
#define KX_CG_UNKNOWN_DEVICE 0x4080006u    /* empty text, or no device name at the start */
#define KX_CG_BAD_NUMBER 0x4080007u        /* empty number, or a digit outside the radix */
#define KX_CG_NUMBER_OVERFLOW 0x4080008u   /* a number beyond what its field holds */
#define KX_CG_BAD_QUALIFIER 0x4080009u     /* unknown qualifier, device not allowed under it,
                                              or G/HG written without U */
#define KX_CG_BAD_SUFFIX 0x408000Au        /* a malformed, repeated or misplaced suffix */
#define KX_CG_BAD_RECORD 0x408000Bu        /* a record no designation of this library gives */
#define KX_CG_NO_KIND 0x408000Cu           /* CheckEDeviceKind on a bit of a word (it has a
                                              detail kind only) */
#define KX_CG_UNKNOWN_PROGRAM 0x408000Du   /* ChangePToMcode: not the NOP program */
#define KX_CG_NO_MEMORY 0x408000Eu         /* task memory ran out */
#define KX_CG_INTERNAL 0x408000Fu          /* an unexpected failure inside the library */

/* ---- Flags of an EDevCode the library writes -------------------------------- */
/* Bit-of-word suffix .<hex digit>: ExtraByte holds the bit number 0 to 15. */
#define KX_CG_FLAG_BIT 0x0001u
/* Index suffix Z<dec>: ExtraWord holds the index register number. */
#define KX_CG_FLAG_INDEX 0x0002u
/* KX_EDEV_FLAG_PREFIX (0x0040): a qualifier written without its number; the
   number prefix supplies it. ExtDeviceCode and ExtNumber are then 0. */

/* ---- Device codes beyond the device name table -------------------------------- */
#define KX_CG_CODE_DECIMAL_CONSTANT 0xA0u /* K<dec> */
#define KX_CG_CODE_HEX_CONSTANT 0xA1u     /* H<hex> */

/* ---- The device points item ---------------------------------------------------
 * Identifier 0x3400. After the three header words (32-bit length in 16-bit
 * words, identifier) come entries of three words each: the device code (low
 * 8 bits of the word), then the point count (32-bit, low word first). A point
 * count of KX_CG_POINTS_NO_RANGE removes the device's range. At most
 * KX_CG_MAX_POINT_ENTRIES entries of one item are read.
 */
#define KX_CG_ITEM_DEVICE_POINTS 0x3400u
#define KX_CG_POINTS_NO_RANGE 0xFFFFFFFFu
#define KX_CG_MAX_POINT_ENTRIES 256u

/* ---- The NOP program ------------------------------------------------------------ */
/* ChangePToMcode turns the two bytes 0x02 0x02 into this code word. */
#define KX_CG_NOP_CODE 0x5D400000u

#endif /* KXCODEGEN_REFERENCE_H */
