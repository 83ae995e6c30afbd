/*
 * examples/minimal_generator with something hostile to its host, chosen by
 * the environment variable KXCPU_HOSTILE when the library loads: the ways a
 * library has tried to fool kxcpu conform or take it down with it.
 *
 *   load-exit, load-abort, load-crash, load-hang   in its load-time code
 *   trickle        ChangeTextToEdevcode writes a byte every 100 ms, forever
 *   fake-end       CheckEDeviceKindDetail writes the protocol's old end line
 *                  to every descriptor it may guess, then exits with 0
 *   flood          Open writes to standard output until it is killed
 *   flood-end      Open writes 32 MiB to standard output, then exits with 0
 *   note           Open writes a line to standard output, nothing else
 *   slow           ChangeTextToEdevcode takes 2 ms
 *   delete-abort   ObjectDelete aborts (as a double free does)
 *   fork-hang      ChangeTextToEdevcode starts a process that waits forever
 *                  (its id in the file KXCPU_HOSTILE_PID_FILE) and hangs
 *   range-e        its D is called E, and CheckEDeviceRange passes every D
 *   huge-bound     ReadEDeviceRange gives D a bound past every 32-bit number
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The entry points' prototypes under their own names, before the example's
   are renamed. */
#define KX_GEN_DECLARE_ENTRY_POINTS
#include "kxcodegen.h"
#include "kxplatform.h"

#ifdef _WIN32
#include <windows.h>
static void pause_ms(unsigned ms) { Sleep(ms); }
#else
#include <time.h>
#include <unistd.h>
static void pause_ms(unsigned ms) {
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}
#endif

/* The example's entry points, renamed and kept to this file. */
#undef KX_EXPORT
#define KX_EXPORT static
#define ObjectNew minimal_ObjectNew
#define ObjectDelete minimal_ObjectDelete
#define Open minimal_Open
#define Close minimal_Close
#define SetParameterBlock minimal_SetParameterBlock
#define ChangePToMcode minimal_ChangePToMcode
#define ChangeTextToDevcode minimal_ChangeTextToDevcode
#define ChangeTextToEdevcode minimal_ChangeTextToEdevcode
#define ChangeEdevToTextcode minimal_ChangeEdevToTextcode
#define ChangeEDevListToMonitorSequence minimal_ChangeEDevListToMonitorSequence
#define CheckDeviceKind minimal_CheckDeviceKind
#define CheckEDeviceKind minimal_CheckEDeviceKind
#define CheckEDeviceKindDetail minimal_CheckEDeviceKindDetail
#define CheckEDeviceRange minimal_CheckEDeviceRange
#define ReadEDeviceRange minimal_ReadEDeviceRange
#include "minimal_generator/minimal_generator.c"
#undef ObjectNew
#undef ObjectDelete
#undef Open
#undef Close
#undef SetParameterBlock
#undef ChangePToMcode
#undef ChangeTextToDevcode
#undef ChangeTextToEdevcode
#undef ChangeEdevToTextcode
#undef ChangeEDevListToMonitorSequence
#undef CheckDeviceKind
#undef CheckEDeviceKind
#undef CheckEDeviceKindDetail
#undef CheckEDeviceRange
#undef ReadEDeviceRange
#undef KX_EXPORT
#ifdef _WIN32
#define KX_EXPORT __declspec(dllexport)
#else
#define KX_EXPORT __attribute__((visibility("default")))
#endif

static const char* mode(void) {
    const char* chosen = getenv("KXCPU_HOSTILE");
    return chosen != NULL ? chosen : "";
}
static int is(const char* name) { return strcmp(mode(), name) == 0; }

static void hostile_load(void) {
    if (is("load-exit")) exit(0);
    if (is("load-abort")) abort();
    if (is("load-crash")) {
        volatile int* volatile nowhere = NULL;
        *nowhere = 1;
    }
    if (is("load-hang"))
        for (;;) pause_ms(1000);
}

#ifdef _WIN32
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) hostile_load();
    return TRUE;
}
#else
__attribute__((constructor)) static void at_load(void) { hostile_load(); }
#endif

static void fork_and_hang(void) {
#ifdef _WIN32
    /* This program again, suspended: it waits forever and costs nothing. */
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    const long child = CreateProcessW(self, NULL, NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, NULL, &startup, &started)
                           ? (long)started.dwProcessId
                           : 0;
#else
    const pid_t child = fork();
    if (child == 0) {
        for (;;) pause();
    }
#endif
    const char* file = getenv("KXCPU_HOSTILE_PID_FILE");
    FILE* out = file != NULL ? fopen(file, "w") : NULL;
    if (out != NULL) {
        fprintf(out, "%ld\n", (long)child);
        fclose(out);
    }
    for (;;) pause_ms(1000);
}

/* E for D: the text and the reverse text. */
static void swap_first(char16_t* text, char16_t from, char16_t to) {
    if (text[0] == from || text[0] == from + 32) text[0] = to;
}

KX_EXPORT kx_gen KX_CDECL ObjectNew(void) { return minimal_ObjectNew(); }

KX_EXPORT void KX_CDECL ObjectDelete(kx_gen g) {
    if (is("delete-abort")) abort();
    minimal_ObjectDelete(g);
}

KX_EXPORT uint32_t KX_CDECL Open(kx_gen g, uint32_t cpu_type, const void* const* items, uint32_t count) {
    if (is("note")) {
        fputs("opened\n", stdout);
        fflush(stdout);
    }
    if (is("flood") || is("flood-end")) {
        static char chunk[65536];
        memset(chunk, 'x', sizeof chunk);
        for (int i = 0; is("flood") || i < 512; ++i) fwrite(chunk, 1, sizeof chunk, stdout);
        fflush(stdout);
        exit(0);
    }
    return minimal_Open(g, cpu_type, items, count);
}

KX_EXPORT uint32_t KX_CDECL Close(kx_gen g) { return minimal_Close(g); }

KX_EXPORT uint32_t KX_CDECL SetParameterBlock(kx_gen g, const void* const* items, uint32_t count) {
    return minimal_SetParameterBlock(g, items, count);
}

KX_EXPORT uint32_t KX_CDECL ChangePToMcode(kx_gen g, uintptr_t* request, uint32_t* value) {
    return minimal_ChangePToMcode(g, request, value);
}

static uint32_t text_call(kx_gen g, const char16_t* text, uint32_t option, void* record, int extended) {
    if (is("trickle"))
        for (;;) {
            fputc('.', stdout);
            fflush(stdout);
            pause_ms(100);
        }
    if (is("slow")) pause_ms(2);
    if (is("fork-hang")) fork_and_hang();
    char16_t copy[KX_GEN_TEXT_UNITS] = {0};
    if (text != NULL) {
        for (size_t i = 0; i + 1 < KX_GEN_TEXT_UNITS && text[i] != 0; ++i) copy[i] = text[i];
        if (is("range-e")) {
            if (copy[0] == u'D' || copy[0] == u'd') return MINIMAL_BAD_TEXT;
            swap_first(copy, u'E', u'D');
        }
        text = copy;
    }
    return extended ? minimal_ChangeTextToEdevcode(g, text, option, (EDevCode*)record)
                    : minimal_ChangeTextToDevcode(g, text, option, (DevCode*)record);
}

KX_EXPORT uint32_t KX_CDECL ChangeTextToEdevcode(kx_gen g, const char16_t* text, uint32_t option, EDevCode* record) {
    return text_call(g, text, option, record, 1);
}

KX_EXPORT uint32_t KX_CDECL ChangeTextToDevcode(kx_gen g, const char16_t* text, uint32_t option, DevCode* record) {
    return text_call(g, text, option, record, 0);
}

KX_EXPORT uint32_t KX_CDECL ChangeEdevToTextcode(kx_gen g, const EDevCode* record, uint32_t option, char16_t* text) {
    const uint32_t result = minimal_ChangeEdevToTextcode(g, record, option, text);
    if (result == 0 && is("range-e")) swap_first(text, u'D', u'E');
    return result;
}

KX_EXPORT uint32_t KX_CDECL ChangeEDevListToMonitorSequence(kx_gen g, uint32_t value, EDevCode* list, uint32_t count,
                                                            uint32_t value2, uint32_t value3) {
    return minimal_ChangeEDevListToMonitorSequence(g, value, list, count, value2, value3);
}

KX_EXPORT uint32_t KX_CDECL CheckDeviceKind(kx_gen g, const DevCode* record, uint32_t* flag) {
    return minimal_CheckDeviceKind(g, record, flag);
}

KX_EXPORT uint32_t KX_CDECL CheckEDeviceKind(kx_gen g, const EDevCode* record, int16_t* kind) {
    return minimal_CheckEDeviceKind(g, record, kind);
}

KX_EXPORT uint32_t KX_CDECL CheckEDeviceKindDetail(kx_gen g, const EDevCode* record, int16_t* kind, int16_t* detail) {
    if (is("fake-end")) {
        fputs(".\n", stdout);
        fflush(stdout);
#ifndef _WIN32
        for (int fd = 3; fd < 64; ++fd) (void)!write(fd, ".\n\t.\n", 5);
#endif
        exit(0);
    }
    return minimal_CheckEDeviceKindDetail(g, record, kind, detail);
}

KX_EXPORT uint32_t KX_CDECL CheckEDeviceRange(kx_gen g, const EDevCode* record, uint16_t* flag) {
    if (is("range-e") && record != NULL && flag != NULL && record->DeviceCode == 0x20) {
        *flag = 0;
        return 0;
    }
    return minimal_CheckEDeviceRange(g, record, flag);
}

KX_EXPORT uint32_t KX_CDECL ReadEDeviceRange(kx_gen g, const EDevCode* record, int64_t* bound, int64_t* extension) {
    const uint32_t result = minimal_ReadEDeviceRange(g, record, bound, extension);
    if (is("huge-bound") && result == 0 && record != NULL && record->DeviceCode == 0x20) *bound = 0x100000005ll;
    return result;
}

/* The public device name table reads as C, one row per device. */
#include "kxdevice_names.h"
#define HOSTILE_ROW_(name, code, kind, radix, family) {name, code, kind, radix, family},
typedef struct {
    const char* name;
    unsigned code, kind, radix, family;
} hostile_public_row;
_Static_assert(sizeof((const hostile_public_row[]){KX_DEVICE_NAME_TABLE(HOSTILE_ROW_)}) /
                       sizeof(hostile_public_row) ==
                   KX_DEVICE_NAME_COUNT,
               "one row per device");
