// A code generator library that answers every conversion call without
// allocating and without logging: the background for counting the
// allocations of the plug-in's own conversion path.
#include <algorithm>
#include <string_view>

#include "kxcodegen.h"

#define QUIET_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// D100 with the prefix flag, so that a number prefix is applied.
EDevCode d100() {
    EDevCode r{};
    r.DeviceCode = 0x20;
    r.DeviceNumber = 100;
    r.Flags = KX_EDEV_FLAG_PREFIX;
    return r;
}
constexpr std::u16string_view kText = u"D100";
}  // namespace

QUIET_EXPORT kx_gen ObjectNew(void) { return 1; }
QUIET_EXPORT void ObjectDelete(kx_gen) {}
QUIET_EXPORT uint32_t Open(kx_gen, uint32_t, const void* const*, uint32_t) { return 0; }
QUIET_EXPORT uint32_t Close(kx_gen) { return 0; }

QUIET_EXPORT uint32_t ChangeTextToEdevcode(kx_gen, const char16_t*, uint32_t, EDevCode* record) {
    *record = d100();
    return 0;
}
QUIET_EXPORT uint32_t CheckEDeviceKind(kx_gen, const EDevCode*, int16_t* kind) {
    *kind = 2;
    return 0;
}
QUIET_EXPORT uint32_t CheckEDeviceKindDetail(kx_gen, const EDevCode*, int16_t* kind,
                                             int16_t* detail) {
    *kind = 2;
    *detail = 2;
    return 0;
}
QUIET_EXPORT uint32_t CheckEDeviceRange(kx_gen, const EDevCode*, uint16_t* flag) {
    *flag = 0;
    return 0;
}
QUIET_EXPORT uint32_t ReadEDeviceRange(kx_gen, const EDevCode*, int64_t* bound,
                                       int64_t* extension) {
    *bound = 1000000;
    *extension = 0;
    return 0;
}
QUIET_EXPORT uint32_t ChangeEdevToTextcode(kx_gen, const EDevCode*, uint32_t, char16_t* text) {
    std::copy(kText.begin(), kText.end(), text);
    text[kText.size()] = u'\0';
    return 0;
}
