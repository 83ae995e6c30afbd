/*
 * One run of calls that a host makes on a series CPU object, with its inputs
 * and the outputs it collects: the same script for a host that calls through
 * the raw operation table and for hosts that declare the CPU class in C++.
 * Plain C, so that an object compiled in another C++ ABI can share it.
 */
#ifndef KX_TESTS_CPP_HOST_HOST_SCRIPT_H
#define KX_TESTS_CPP_HOST_HOST_SCRIPT_H

#include "kxcpu_plc_va.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KX_HOST_CONVERSIONS 6 /* operations 23, 24, 25, 28, 29, 30 */

typedef struct HostConversion {
    uint32_t result;
    int32_t count;
    uint32_t access_size;
    uint32_t address_word;
    EDevCode record;
} HostConversion;

typedef struct HostScript {
    /* Inputs, prepared by the test; the script hands over the references it
       is given (RadixConvert's text, the texts operations replace). */
    kx_wstr designation;         /* for the conversions, e.g. "D100" */
    int32_t count;               /* their point count */
    kx_wstr radix_text;          /* operation 2 releases it */
    kx_wstr register_text;       /* operation 22 rewrites it, e.g. "ER2\R5" */
    const char16_t* split_text;  /* operation 27, e.g. "12\tD100" */
    const void* block;           /* operation 20 and 21: parameter items */
    uint32_t block_bytes;
    uint8_t handshake[KXCPU_HANDSHAKE_RECORD_BYTES];

    /* Outputs. */
    HostConversion conversions[KX_HOST_CONVERSIONS];
    uint32_t text_result;        /* operation 26 on conversions[2].record */
    kx_wstr text;
    uint32_t radix_result;
    int32_t radix_number;
    uint32_t register_result;
    int32_t register_count;
    uint32_t split_result;
    int32_t split_prefix;
    kx_wstr split_rest;
    uint32_t table_size;         /* operation 8 after operation 20 */
    uint32_t extract_result;     /* operation 21 */
    uint32_t extract_count;
    uint32_t device_convert_result; /* operation 1, kind 0 */
    uint32_t set_cpu_data_result;
} HostScript;

#ifdef __cplusplus
}
#endif

#endif /* KX_TESTS_CPP_HOST_HOST_SCRIPT_H */
