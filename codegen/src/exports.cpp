// The C entry points of libkxcodegen.so. Each one checks the handle, runs the
// generator's work and lets no exception out.
// Declared first, with default visibility: these are the library's only exports.
#define KX_GEN_DECLARE_ENTRY_POINTS
#pragma GCC visibility push(default)
#include "kxcodegen.h"
#pragma GCC visibility pop

#include <cstring>
#include <new>

#include "generator.hpp"
#include "kxcodegen_reference.h"
#include "kxplatform.h"

using kx::codegen::Generator;

// The version in the file, for kxcpu and other tools: a generator exports
// nothing but its entry points.
KXCPU_LIBRARY_VERSION_NOTE(KXCPU_VERSION);

namespace {

// Runs work on the generator behind g and turns the outcome into a result code. Only a zero handle
// is tested for, so any other g must come from ObjectNew and not yet be deleted. The catch-all
// handler matters because the function is noexcept: an exception leaving it would end the process.
template <class Work>
std::uint32_t with_generator(kx_gen g, Work&& work) noexcept {
    if (g == 0) return KX_CG_NULL_ARGUMENT;
    try {
        return work(*reinterpret_cast<Generator*>(g));
    } catch (const std::bad_alloc&) {
        return KX_CG_NO_MEMORY;
    } catch (...) {
        return KX_CG_INTERNAL;
    }
}

}  // namespace

extern "C" {

// The nothrow form gives null when the generator's memory cannot be had, so the caller receives
// handle 0, which the other calls answer with KX_CG_NULL_ARGUMENT. A new generator holds the
// default points but stays closed until Open.
kx_gen ObjectNew(void) {
    return reinterpret_cast<kx_gen>(new (std::nothrow) Generator());
}

// Handle 0 is accepted and does nothing, as delete does on a null pointer. Close is not needed
// first.
void ObjectDelete(kx_gen g) { delete reinterpret_cast<Generator*>(g); }

uint32_t Open(kx_gen g, uint32_t cpu_type, const void* const* items, uint32_t count) {
    return with_generator(g, [&](Generator& gen) { return gen.open(cpu_type, items, count); });
}

uint32_t Close(kx_gen g) {
    return with_generator(g, [](Generator& gen) { return gen.close(); });
}

uint32_t SetParameterBlock(kx_gen g, const void* const* items, uint32_t count) {
    return with_generator(g, [&](Generator& gen) { return gen.set_parameter_block(items, count); });
}

// On success word 0 of the request receives 4 bytes of task memory holding the
// code word, and *value (when given) the number of bytes, 4.
uint32_t ChangePToMcode(kx_gen g, uintptr_t* request, uint32_t* value) {
    // The generator picks the code word before memory is asked for, so a refused request allocates
    // nothing. On failure, out of memory included, the request block and *value stay as they were.
    return with_generator(g, [&](Generator& gen) -> std::uint32_t {
        std::uint32_t code = 0;
        if (const std::uint32_t r = gen.program_code(request, code)) return r;
        void* memory = kx_task_alloc(sizeof code);
        if (!memory) return KX_CG_NO_MEMORY;
        // The shifts put the low byte first whatever the host's byte order: 0x11223344 is stored
        // as 44 33 22 11.
        const unsigned char bytes[4] = {static_cast<unsigned char>(code),
                                        static_cast<unsigned char>(code >> 8),
                                        static_cast<unsigned char>(code >> 16),
                                        static_cast<unsigned char>(code >> 24)};
        std::memcpy(memory, bytes, sizeof bytes);
        // The block passes to the caller here; the library keeps no pointer to it and does not
        // free it.
        request[0] = reinterpret_cast<uintptr_t>(memory);
        if (value) *value = sizeof bytes;
        return 0;
    });
}

uint32_t ChangeTextToDevcode(kx_gen g, const char16_t* text, uint32_t, DevCode* record) {
    return with_generator(g, [&](Generator& gen) { return gen.text_to_devcode(text, record); });
}

uint32_t ChangeTextToEdevcode(kx_gen g, const char16_t* text, uint32_t, EDevCode* record) {
    return with_generator(g, [&](Generator& gen) { return gen.text_to_edevcode(text, record); });
}

// The unnamed number is not passed on, so it cannot limit the output: text needs its full 128
// units whatever the caller gives there.
uint32_t ChangeEdevToTextcode(kx_gen g, const EDevCode* record, uint32_t, char16_t* text) {
    return with_generator(g, [&](Generator& gen) { return gen.edevcode_to_text(record, text); });
}

// The list is both input and output. The three unnamed numbers have no effect.
uint32_t ChangeEDevListToMonitorSequence(kx_gen g, uint32_t, EDevCode* list, uint32_t count,
                                         uint32_t, uint32_t) {
    return with_generator(g, [&](Generator& gen) { return gen.monitor_sequence(list, count); });
}

uint32_t CheckDeviceKind(kx_gen g, const DevCode* record, uint32_t* flag) {
    return with_generator(g, [&](Generator& gen) { return gen.device_kind(record, flag); });
}

uint32_t CheckEDeviceKind(kx_gen g, const EDevCode* record, int16_t* kind) {
    return with_generator(g, [&](Generator& gen) { return gen.edevice_kind(record, kind); });
}

uint32_t CheckEDeviceKindDetail(kx_gen g, const EDevCode* record, int16_t* kind, int16_t* detail) {
    return with_generator(g, [&](Generator& gen) {
        return gen.edevice_kind_detail(record, kind, detail);
    });
}

// A flag of 1 can mean a number out of range or a failed call; the result tells them apart.
uint32_t CheckEDeviceRange(kx_gen g, const EDevCode* record, uint16_t* flag) {
    return with_generator(g, [&](Generator& gen) { return gen.edevice_range(record, flag); });
}

uint32_t ReadEDeviceRange(kx_gen g, const EDevCode* record, int64_t* bound, int64_t* extension) {
    return with_generator(g, [&](Generator& gen) {
        return gen.read_edevice_range(record, bound, extension);
    });
}

}  // extern "C"
