// A host that declares the series CPU class in C++ and calls its operations
// as virtual member functions, as a host written against the class would.
// Built twice on Windows: by the compiler of the test (mingw g++) and by
// clang in the MSVC C++ ABI (the platform compiler's own layout), each under
// its own KX_CLASS_HOST prefix.
#include "host_script.h"

namespace kx_class_host {

// The operation table as virtual functions, in slot order. In the MSVC C++
// ABI a virtual destructor is one slot, the scalar deleting destructor; the
// Itanium ABI of g++ would give it two, so there slot 0 is declared as the
// member function it is.
class SeriesCpu {
public:
#if defined(_MSC_VER)
    // The destructor is pure and has no body here: the class is never derived from or instantiated
    // in this file, so only its slot is used, through a virtual delete.
    virtual ~SeriesCpu() = 0;
#else
    virtual void* ScalarDeletingDestructor(unsigned flag) = 0;
#endif
    // From here the position of each declaration is its operation number: DeviceConvert is slot 1
    // and EDeviceDetailConvertNoRangeCheck slot 30. Adding, removing or moving a declaration makes
    // the ones after it call a wrong slot. The names are all distinct because the MSVC ABI may
    // place overloads of one name out of declaration order.
    virtual uint32_t DeviceConvert(DeviceConvertRequest* request) = 0;
    virtual uint32_t RadixConvert(kx_wstr text, int32_t radix, int32_t* number) = 0;
    virtual uint32_t DeviceCheckConvert(DeviceCheckConvertRequest* request) = 0;
    virtual uint32_t DeviceCheckConvertEX(DeviceCheckConvertRequest* request) = 0;
    virtual uint32_t DeviceConvertEX(DeviceConvertRequest* request) = 0;
    virtual void DeviceCheckTableMake2(const void* parameter_block, uint32_t cpu_type) = 0;
    virtual void DeviceCheckTableMake(uintptr_t a, uintptr_t b, uintptr_t d) = 0;
    virtual uint32_t DevicePointTableSizeGet() = 0;
    virtual uint32_t DevicePointTableAddressGet(uintptr_t* address) = 0;
    virtual void DevicePointTableGet(void* destination) = 0;
    virtual void WorkDeviceTableMake(const void* source, uint32_t size) = 0;
    // Seven arguments. Under 32-bit __thiscall the callee pops its stack arguments, so a wrong
    // parameter count in any declaration would corrupt the caller's stack, not just the values
    // passed.
    virtual uint32_t DeviceSequenceConvert(uint32_t first, uint32_t* word0, uint32_t* word1, uint32_t* word2,
                                           uint32_t* word3, uint32_t sixth, uint32_t seventh) = 0;
    virtual void WorkDeviceConvert(uint32_t entry, uint32_t offset, DevCode* record, uint32_t* value) = 0;
    virtual uint32_t DeviceSizeCheckConvert(const kx_wstr* text, DevCode* record) = 0;
    virtual uint32_t WorkDeviceTableRead(uint32_t index, uint32_t count, uint32_t* destination) = 0;
    virtual uint32_t GetNopCodeData() = 0;
    virtual uint32_t SetCpuData(uint32_t key, void* record) = 0;
    virtual uint32_t DeviceCheckConvertNoRangeCheck(DeviceCheckConvertRequest* request) = 0;
    virtual uint32_t DeviceCheckConvertNoRangeCheckEX(DeviceCheckConvertRequest* request) = 0;
    virtual void ParameterBlockSet(const void* block, uint32_t size, uintptr_t third, uintptr_t fourth) = 0;
    virtual uint32_t DeviceItemExtract(uint32_t word_count, const void* items, uint32_t* count,
                                       const void*** list) = 0;
    virtual uint32_t ExtendedFileRegisterConvert(kx_wstr* text, int32_t* count) = 0;
    // Slots 23 to 25 and 28 to 30 share this signature, which lets a single Conversion member
    // pointer type select any of the six.
    virtual uint32_t EDeviceConvert(const kx_wstr* text, void* record, int32_t* count, uint32_t* access_size,
                                    uint32_t* address_word) = 0;
    virtual uint32_t EDeviceConvertEX(const kx_wstr* text, void* record, int32_t* count, uint32_t* access_size,
                                      uint32_t* address_word) = 0;
    virtual uint32_t EDeviceDetailConvert(const kx_wstr* text, void* record, int32_t* count,
                                          uint32_t* access_size, uint32_t* address_word) = 0;
    virtual uint32_t EDeviceTextConvert(const EDevCode* record, kx_wstr* text) = 0;
    virtual uint32_t PointCountSplit(const char16_t* text, int32_t* prefix, kx_wstr* rest) = 0;
    virtual uint32_t EDeviceConvertNoRangeCheck(const kx_wstr* text, void* record, int32_t* count,
                                                uint32_t* access_size, uint32_t* address_word) = 0;
    virtual uint32_t EDeviceConvertNoRangeCheckEX(const kx_wstr* text, void* record, int32_t* count,
                                                  uint32_t* access_size, uint32_t* address_word) = 0;
    virtual uint32_t EDeviceDetailConvertNoRangeCheck(const kx_wstr* text, void* record, int32_t* count,
                                                      uint32_t* access_size, uint32_t* address_word) = 0;
};

using Conversion = uint32_t (SeriesCpu::*)(const kx_wstr*, void*, int32_t*, uint32_t*, uint32_t*);

}  // namespace kx_class_host

using kx_class_host::Conversion;
using kx_class_host::SeriesCpu;

// Two levels are needed because ## does not expand its operands: the outer macro first replaces
// KX_CLASS_HOST with its prefix, then the inner one pastes, giving a name such as
// gnu_class_host_run.
#define KX_HOST_NAME2(prefix, name) prefix##name
#define KX_HOST_NAME(prefix, name) KX_HOST_NAME2(prefix, name)

// Makes the same calls in the same order as raw_slot_host_run, since the two result sets are
// compared field by field. A call changed here must be changed there too.
extern "C" void KX_HOST_NAME(KX_CLASS_HOST, _run)(void* object, HostScript* s) {
    SeriesCpu* cpu = static_cast<SeriesCpu*>(object);
    const auto convert = [&](int i, Conversion conversion) {
        HostConversion& c = s->conversions[i];
        // The count is passed by pointer, so each conversion gets a fresh copy of the input and
        // none sees what an earlier one left behind.
        c.count = s->count;
        // A pointer to a virtual member still dispatches through the object's table, so this calls
        // the plug-in's slot.
        c.result = (cpu->*conversion)(&s->designation, &c.record, &c.count, &c.access_size, &c.address_word);
    };
    convert(0, &SeriesCpu::EDeviceConvert);
    convert(1, &SeriesCpu::EDeviceConvertEX);
    convert(2, &SeriesCpu::EDeviceDetailConvert);
    convert(3, &SeriesCpu::EDeviceConvertNoRangeCheck);
    convert(4, &SeriesCpu::EDeviceConvertNoRangeCheckEX);
    convert(5, &SeriesCpu::EDeviceDetailConvertNoRangeCheck);
    // Reads the record of the detail conversion, so it has to follow convert(2).
    s->text_result = cpu->EDeviceTextConvert(&s->conversions[2].record, &s->text);
    s->radix_result = cpu->RadixConvert(s->radix_text, 16, &s->radix_number);
    s->register_count = s->count;
    s->register_result = cpu->ExtendedFileRegisterConvert(&s->register_text, &s->register_count);
    s->split_result = cpu->PointCountSplit(s->split_text, &s->split_prefix, &s->split_rest);
    // The block has to be set before the table size is read, as the size reported depends on it.
    cpu->ParameterBlockSet(s->block, s->block_bytes, 0, 0);
    s->table_size = cpu->DevicePointTableSizeGet();
    const void** list = nullptr;
    // The operation counts 16-bit words, so the byte size is halved: 18 bytes give 9 words.
    s->extract_result = cpu->DeviceItemExtract(s->block_bytes / 2, s->block, &s->extract_count, &list);
    // The caller owns the returned list and frees it; only the count is kept for the comparison.
    kx_task_free(list);
    // Word 1 carries the address of the designation handle, not the handle itself; the words
    // without an initializer are zero.
    uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<uintptr_t>(&s->designation)};
    DeviceConvertRequest no_record = {KXCPU_KIND_TEXT + 1, words};  // a kind nothing handles
    s->device_convert_result = cpu->DeviceConvert(&no_record);
    s->set_cpu_data_result = cpu->SetCpuData(KXCPU_HANDSHAKE_KEY_IDENTIFY, s->handshake);
}

extern "C" void KX_HOST_NAME(KX_CLASS_HOST, _delete)(void* object) {
#if defined(_MSC_VER)
    delete static_cast<SeriesCpu*>(object);
#else
    // Flag 1 is what a delete expression passes to a scalar deleting destructor, so both builds
    // make the same request of slot 0.
    static_cast<SeriesCpu*>(object)->ScalarDeletingDestructor(1);
#endif
}
