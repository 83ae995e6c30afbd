/* The yardstick of kxcpu's instruction gate: a plain C loop over the library
 * that reads lines with stdio, reuses one host string, converts or
 * check-converts each line and writes the row kxcpu writes for it, byte for
 * byte, in kxcpu's three formats. What kxcpu says in words (the meaning of a
 * result, a device's name) the caller hands in as tables. */
#ifndef KXCPU_BENCH_PLAIN_LOOP_H
#define KXCPU_BENCH_PLAIN_LOOP_H

#include <stddef.h>
#include <stdio.h>

#include "kxcpu_plc_va.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { PLAIN_TABLE, PLAIN_JSON, PLAIN_CSV };
enum { PLAIN_CONVERT, PLAIN_CHECK };
enum { PLAIN_MAX_COLUMNS = 16 };

typedef struct PlainLoop {
    void* cpu;
    uint32_t(KX_CDECL* convert)(void* cpu, DeviceConvertRequest* request);
    uint32_t(KX_CDECL* check)(void* cpu, DeviceCheckConvertRequest* request);
    int command; /* PLAIN_CONVERT or PLAIN_CHECK */
    int format;  /* PLAIN_TABLE, PLAIN_JSON or PLAIN_CSV */
    /* kxcpu's meaning of line n (from 1) is meanings[(n - 1) % meaning_count]. */
    const char* const* meanings;
    size_t meaning_count;
    const char* const* device_names; /* 256, "" for a code without one */
    /* The table's column widths: measured by a first pass (measure != 0),
     * then used by the pass that writes. */
    size_t widths[PLAIN_MAX_COLUMNS];
    int measure;
} PlainLoop;

/* Every line of in, one row each to out. 0, or -1 when a line is longer
 * than the loop reads. */
int plain_loop_run(PlainLoop* loop, FILE* in, FILE* out);

#ifdef __cplusplus
}
#endif

#endif /* KXCPU_BENCH_PLAIN_LOOP_H */
