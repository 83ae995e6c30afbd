/* The platform header compiled as C, the way a C host or generator uses it. */
#include <string.h>

#include "kxplatform.h"

int kx_c_api_check(void) {
    int ok = 1;
    kx_wstr s = kx_wstr_from_utf8("D100");
    char text[8];
    ok = ok && kx_wstr_length(s) == 4 && kx_wstr_units(s)[0] == u'D';
    ok = ok && kx_wstr_to_utf8(s, text, sizeof text) == 4 && strcmp(text, "D100") == 0;
    kx_wstr_release(s);

    kx_reg_key key = NULL;
    ok = ok && kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, u"", &key) == KX_REG_OK;
    ok = ok && kx_reg_close_key(key) == KX_REG_OK;
    kx_reg_skipped_line skipped[1];
    ok = ok && kx_registry_skipped_lines(skipped, 1) <= KX_REGISTRY_SKIPPED_LINES_KEPT;

    void* memory = kx_task_alloc(16);
    ok = ok && memory != NULL;
    kx_task_free(memory);

    /* The library runs with the version of the headers it was built from. */
    ok = ok && strcmp(kx_platform_version(), KXCPU_VERSION) == 0;
    ok = ok && KXCPU_VERSION_NUMBER == KXCPU_VERSION_MAJOR * 10000 + KXCPU_VERSION_MINOR * 100 + KXCPU_VERSION_PATCH;
    return ok;
}
