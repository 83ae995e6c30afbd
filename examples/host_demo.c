/*
 * A host of the plug-in, in C: loads it by path, checks the handshake,
 * creates a series CPU object and builds its device check table (which
 * opens the code generator library the registry names), then for each
 * designation converts it into a device record (DeviceConvert), check-
 * converts it (DeviceCheckConvert) and turns the record back into text
 * (DeviceConvert kind 3).
 *
 *   host_demo PLUGIN [DESIGNATION...]
 *
 * The registry is the platform's: $KX_REGISTRY, else kxcpu.reg beside
 * libkxplatform (the build tree's), else the install's
 * <sysconfdir>/kxcpu/<triplet>/kxcpu.reg; on Windows the machine's registry. Link with libkxplatform (kxcpu::host, or
 * pkg-config kxcpu), whose loader and strings it uses. Exit status: 0 every
 * designation converted, 1 one was refused, 2 the plug-in cannot be used.
 */
#include <stdio.h>
#include <string.h>

#include "kxcpu_plc_va.h"

typedef struct Plugin {
    void* (KX_CDECL *create)(void);
    void (KX_CDECL *destroy)(void* cpu);
    uint32_t (KX_CDECL *set_cpu_data)(void* cpu, uint32_t key, void* record);
    void (KX_CDECL *make_table)(void* cpu, const void* parameter_block, uint32_t cpu_type);
    uint32_t (KX_CDECL *convert)(void* cpu, DeviceConvertRequest* request);
    uint32_t (KX_CDECL *check_convert)(void* cpu, DeviceCheckConvertRequest* request);
} Plugin;

/* A function's address comes back from the loader as a data pointer. */
static int bind(kx_module module, const char* name, void* slot) {
    void* address = kx_module_symbol(module, name);
    memcpy(slot, &address, sizeof address);
    return address != NULL;
}

static void print_result(const char* what, uint32_t result) {
    const char* meaning = kxcpu_result_meaning(result);
    printf("  %s: 0x%08X %s\n", what, (unsigned)result, meaning ? meaning : "(a code of the code generator library)");
}

/* The text as UTF-8, for printing. */
static void print_text(const char* label, kx_wstr text) {
    char utf8[256];
    kx_wstr_to_utf8(text, utf8, sizeof utf8);
    printf("  %s: %s\n", label, utf8);
}

/* Converts, check-converts and converts back one designation; 1 when every
   step succeeded. */
static int show(const Plugin* plugin, void* cpu, const char* designation) {
    printf("%s\n", designation);
    kx_wstr text = kx_wstr_from_utf8(designation);

    DevCode record;
    int32_t points = KXCPU_NONE;
    uint32_t access_size = 0, address_word = 0;
    uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0, (uintptr_t)&text, (uintptr_t)&record, (uintptr_t)&points,
                                             (uintptr_t)&access_size, (uintptr_t)&address_word};
    DeviceConvertRequest request = {KXCPU_KIND_CONVERT, words};
    uint32_t result = plugin->convert(cpu, &request);
    if (result != KXCPU_OK) {
        print_result("DeviceConvert", result);
        kx_wstr_release(text);
        return 0;
    }
    printf("  record: device code 0x%02X, number %u, qualifier 0x%02X %u; access size %u, address word %u\n",
           record.DeviceCode, (unsigned)record.DeviceNumber, record.ExtDeviceCode, (unsigned)record.ExtNumber,
           (unsigned)access_size, (unsigned)address_word);

    DeviceCheckConvertRequest check = {text, 0xFFFFFFFFu, 0, NULL, 0, 0, 0};
    result = plugin->check_convert(cpu, &check);
    if (result == KXCPU_OK) {
        print_text("type text", check.ResultText);
        printf("  radix: %u\n", (unsigned)check.Radix);
    } else {
        print_result("DeviceCheckConvert", result);
    }
    kx_wstr_release(check.ResultText);
    kx_wstr_release(text);
    if (result != KXCPU_OK) return 0;

    /* Kind 3 reads an EDevCode: the DevCode's ten bytes, the rest 0. */
    EDevCode full;
    memset(&full, 0, sizeof full);
    memcpy(&full, &record, sizeof record);
    kx_wstr back = NULL;
    uintptr_t text_words[KXCPU_ARGUMENT_WORDS] = {0, (uintptr_t)&back, (uintptr_t)&full, 0, 0, 0};
    DeviceConvertRequest to_text = {KXCPU_KIND_TEXT, text_words};
    result = plugin->convert(cpu, &to_text);
    if (result == KXCPU_OK)
        print_text("back to text", back);
    else
        print_result("DeviceConvert kind 3", result);
    kx_wstr_release(back);
    return result == KXCPU_OK;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s PLUGIN [DESIGNATION...]\n", argv[0]);
        return 2;
    }
    kx_wstr path = kx_wstr_from_utf8(argv[1]);
    kx_module module = kx_module_load(kx_wstr_units(path));
    kx_wstr_release(path);
    if (module == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], kx_module_last_error());
        return 2;
    }
    Plugin plugin;
    if (!bind(module, "CommunicationCPUVA", &plugin.create) || !bind(module, "DeleteCPU", &plugin.destroy) ||
        !bind(module, "SetCpuData", &plugin.set_cpu_data) ||
        !bind(module, "DeviceCheckTableMake2", &plugin.make_table) ||
        !bind(module, "DeviceConvert", &plugin.convert) || !bind(module, "DeviceCheckConvert", &plugin.check_convert)) {
        fprintf(stderr, "%s lacks the plug-in's exports\n", argv[1]);
        return 2;
    }

    void* cpu = plugin.create();
    if (cpu == NULL) {
        fprintf(stderr, "out of memory\n");
        return 2;
    }
    unsigned char answer[KXCPU_HANDSHAKE_RECORD_BYTES] = {0};
    plugin.set_cpu_data(cpu, KXCPU_HANDSHAKE_KEY_IDENTIFY, answer);
    if (!kxcpu_handshake_matches(KXCPU_HANDSHAKE_KEY_IDENTIFY, answer)) {
        fprintf(stderr, "%s fails the handshake\n", argv[1]);
        plugin.destroy(cpu);
        return 2;
    }
    /* No parameter block; 0x201 is a CPU type of the main code generator library. */
    plugin.make_table(cpu, NULL, 0x201);

    static const char* const kDefaults[] = {"D100", "M16", "X10", "W1A"};
    int converted = 1;
    if (argc > 2) {
        for (int i = 2; i < argc; ++i) converted &= show(&plugin, cpu, argv[i]);
    } else {
        for (size_t i = 0; i < sizeof kDefaults / sizeof kDefaults[0]; ++i) converted &= show(&plugin, cpu, kDefaults[i]);
    }

    plugin.destroy(cpu);
    kx_module_free(module);
    return converted ? 0 : 1;
}
