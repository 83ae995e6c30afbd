/*
 * A minimal host: loads the plug-in, checks the handshake, creates a series
 * CPU object and converts a digit string. Build with libkxplatform, whose
 * loader it uses (dlopen or LoadLibraryW underneath).
 *
 *   host_demo <path to the plug-in> [digits [radix]]
 */
#include <stdio.h>
#include <stdlib.h>

#include "kxcpu_plc_va.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s PLUGIN [DIGITS [RADIX]]\n", argv[0]);
        return 2;
    }
    kx_wstr path = kx_wstr_from_utf8(argv[1]);
    kx_module plugin = kx_module_load(kx_wstr_units(path));
    kx_wstr_release(path);
    if (plugin == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], kx_module_last_error());
        return 2;
    }
    /* A function's address comes back from the loader as a data pointer. */
    void* (KX_CDECL *create)(void);
    void (KX_CDECL *destroy)(void*);
    uint32_t (KX_CDECL *set_cpu_data)(void*, uint32_t, void*);
    uint32_t (KX_CDECL *radix_convert)(void*, kx_wstr, int32_t, int32_t*);
    *(void**)&create = kx_module_symbol(plugin, "CommunicationCPUVA");
    *(void**)&destroy = kx_module_symbol(plugin, "DeleteCPU");
    *(void**)&set_cpu_data = kx_module_symbol(plugin, "SetCpuData");
    *(void**)&radix_convert = kx_module_symbol(plugin, "RadixConvert");
    if (!create || !destroy || !set_cpu_data || !radix_convert) {
        fprintf(stderr, "%s lacks the plug-in's exports\n", argv[1]);
        return 2;
    }

    void* cpu = create();
    if (cpu == NULL) {
        fprintf(stderr, "out of memory\n");
        return 2;
    }

    unsigned char record[KXCPU_HANDSHAKE_RECORD_BYTES] = {0};
    set_cpu_data(cpu, KXCPU_HANDSHAKE_KEY_IDENTIFY, record);
    printf("handshake: %s\n",
           kxcpu_handshake_matches(KXCPU_HANDSHAKE_KEY_IDENTIFY, record) ? "ok" : "FAILED");

    const char* digits = argc > 2 ? argv[2] : "7FFF";
    int32_t radix = argc > 3 ? (int32_t)strtol(argv[3], NULL, 10) : 16;
    int32_t number = 0;
    /* The text is handed over by value: the plug-in releases it. */
    uint32_t result = radix_convert(cpu, kx_wstr_from_utf8(digits), radix, &number);
    if (result == KXCPU_OK)
        printf("RadixConvert(\"%s\", %d) = %d\n", digits, radix, number);
    else
        printf("RadixConvert(\"%s\", %d): 0x%08X %s\n", digits, radix, result,
               kxcpu_result_meaning(result));

    destroy(cpu);
    kx_module_free(plugin);
    return result == KXCPU_OK ? 0 : 1;
}
