// A fake code generator library. Built several times, each with its identity
// (FAKEGEN_LIBRARY, a fakegen::Library name) and the entry points it lacks
// (FAKEGEN_OMIT_<name>); every entry point forwards to the scripting state in
// libfakegen_control.so.
// The entry points are declared (and so defined) with default visibility;
// everything else stays hidden.
#define KX_GEN_DECLARE_ENTRY_POINTS
#pragma GCC visibility push(default)
#include "kxcodegen.h"
#pragma GCC visibility pop

#include "fake_dispatch.hpp"

namespace {

constexpr fakegen::Library kLibrary = fakegen::Library::FAKEGEN_LIBRARY;

// Tells the log when the loader really maps and unmaps this library.
__attribute__((constructor)) void on_load() {
    fakegen::detail::library_loaded(kLibrary);
    fakegen::detail::apply_environment_script(kLibrary);
}
__attribute__((destructor)) void on_unload() { fakegen::detail::library_unloaded(kLibrary); }

}  // namespace

namespace d = fakegen::detail;

extern "C" {

#ifndef FAKEGEN_OMIT_ObjectNew
kx_gen ObjectNew(void) { return d::object_new(kLibrary); }
#endif

#ifndef FAKEGEN_OMIT_ObjectDelete
void ObjectDelete(kx_gen g) { d::object_delete(kLibrary, g); }
#endif

#ifndef FAKEGEN_OMIT_Open
uint32_t Open(kx_gen g, uint32_t cpu_type, const void* const* items, uint32_t count) {
    return d::open(kLibrary, g, cpu_type, items, count);
}
#endif

#ifndef FAKEGEN_OMIT_Close
uint32_t Close(kx_gen g) { return d::close(kLibrary, g); }
#endif

#ifndef FAKEGEN_OMIT_SetParameterBlock
uint32_t SetParameterBlock(kx_gen g, const void* const* items, uint32_t count) {
    return d::set_parameter_block(kLibrary, g, items, count);
}
#endif

#ifndef FAKEGEN_OMIT_ChangePToMcode
uint32_t ChangePToMcode(kx_gen g, uintptr_t* request, uint32_t* value) {
    return d::change_p_to_mcode(kLibrary, g, request, value);
}
#endif

#ifndef FAKEGEN_OMIT_ChangeTextToDevcode
uint32_t ChangeTextToDevcode(kx_gen g, const char16_t* text, uint32_t option, DevCode* record) {
    return d::change_text_to_devcode(kLibrary, g, text, option, record);
}
#endif

#ifndef FAKEGEN_OMIT_ChangeTextToEdevcode
uint32_t ChangeTextToEdevcode(kx_gen g, const char16_t* text, uint32_t option, EDevCode* record) {
    return d::change_text_to_edevcode(kLibrary, g, text, option, record);
}
#endif

#ifndef FAKEGEN_OMIT_ChangeEdevToTextcode
uint32_t ChangeEdevToTextcode(kx_gen g, const EDevCode* record, uint32_t option, char16_t* text) {
    return d::change_edev_to_textcode(kLibrary, g, record, option, text);
}
#endif

#ifndef FAKEGEN_OMIT_ChangeEDevListToMonitorSequence
uint32_t ChangeEDevListToMonitorSequence(kx_gen g, uint32_t value, EDevCode* list, uint32_t count,
                                         uint32_t value2, uint32_t value3) {
    return d::change_edev_list_to_monitor_sequence(kLibrary, g, value, list, count, value2, value3);
}
#endif

#ifndef FAKEGEN_OMIT_CheckDeviceKind
uint32_t CheckDeviceKind(kx_gen g, const DevCode* record, uint32_t* flag) {
    return d::check_device_kind(kLibrary, g, record, flag);
}
#endif

#ifndef FAKEGEN_OMIT_CheckEDeviceKind
uint32_t CheckEDeviceKind(kx_gen g, const EDevCode* record, int16_t* kind) {
    return d::check_edevice_kind(kLibrary, g, record, kind);
}
#endif

#ifndef FAKEGEN_OMIT_CheckEDeviceKindDetail
uint32_t CheckEDeviceKindDetail(kx_gen g, const EDevCode* record, int16_t* kind, int16_t* detail) {
    return d::check_edevice_kind_detail(kLibrary, g, record, kind, detail);
}
#endif

#ifndef FAKEGEN_OMIT_CheckEDeviceRange
uint32_t CheckEDeviceRange(kx_gen g, const EDevCode* record, uint16_t* flag) {
    return d::check_edevice_range(kLibrary, g, record, flag);
}
#endif

#ifndef FAKEGEN_OMIT_ReadEDeviceRange
uint32_t ReadEDeviceRange(kx_gen g, const EDevCode* record, int64_t* bound, int64_t* extension) {
    return d::read_edevice_range(kLibrary, g, record, bound, extension);
}
#endif

}  // extern "C"

#ifdef FAKEGEN_EXPORT_CXX
// A C++ function in the dynamic symbol table, as a careless library exports one.
#pragma GCC visibility push(default)
int fakegen_cxx_export(int value);
#pragma GCC visibility pop
int fakegen_cxx_export(int value) { return value; }
#endif
