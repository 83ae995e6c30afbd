// A host that declares the CPU class in C++ gets what a host that calls the
// raw operation table gets: the same results, outputs and records, for
// operations 1 to 30, and slot 0 destroys the object. On Windows the class is
// also compiled in the MSVC C++ ABI, the layout of the platform's own
// compiler, where the slots are __thiscall and slot 0 is the scalar deleting
// destructor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_script.h"
#include "support/cpu_types.hpp"

extern "C" {
// These names are the KX_CLASS_HOST prefix of each build of class_host.cpp plus _run or _delete. C
// linkage lets objects of two C++ ABIs link together, as their name mangling differs.
void gnu_class_host_run(void* cpu, HostScript* script);
void gnu_class_host_delete(void* cpu);
#ifdef KX_MSVC_CLASS_HOST
void msvc_class_host_run(void* cpu, HostScript* script);
void msvc_class_host_delete(void* cpu);
#endif
}

namespace {

// The host calls through the table that kxcpu_plc_va.h declares.
void raw_slot_host_run(void* cpu, HostScript* s) {
    // kxcpu_operations gives the table under its base type; the cast reaches the extended
    // operations behind it. The shared operations are then called through ops.Base.
    const KXSeriesOperations& ops = *reinterpret_cast<const KXSeriesOperations*>(kxcpu_operations(cpu));
    // The order fixes which index each result gets. It has to match the convert calls in
    // class_host.cpp, and index 2 must stay the detail conversion because EDeviceTextConvert reads
    // that record below.
    const KXEDeviceConvertFn conversions[KX_HOST_CONVERSIONS] = {
        ops.EDeviceConvert,         ops.EDeviceConvertEX,           ops.EDeviceDetailConvert,
        ops.EDeviceConvertNoRangeCheck, ops.EDeviceConvertNoRangeCheckEX, ops.EDeviceDetailConvertNoRangeCheck};
    for (int i = 0; i < KX_HOST_CONVERSIONS; ++i) {
        HostConversion& c = s->conversions[i];
        c.count = s->count;
        c.result = conversions[i](cpu, &s->designation, &c.record, &c.count, &c.access_size, &c.address_word);
    }
    s->text_result = ops.EDeviceTextConvert(cpu, &s->conversions[2].record, &s->text);
    s->radix_result = ops.Base.RadixConvert(cpu, s->radix_text, 16, &s->radix_number);
    s->register_count = s->count;
    s->register_result = ops.ExtendedFileRegisterConvert(cpu, &s->register_text, &s->register_count);
    s->split_result = ops.PointCountSplit(cpu, s->split_text, &s->split_prefix, &s->split_rest);
    ops.ParameterBlockSet(cpu, s->block, s->block_bytes, 0, 0);
    s->table_size = ops.Base.DevicePointTableSizeGet(cpu);
    const void** list = nullptr;
    s->extract_result = ops.DeviceItemExtract(cpu, s->block_bytes / 2, s->block, &s->extract_count, &list);
    kx_task_free(list);
    uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<uintptr_t>(&s->designation)};
    DeviceConvertRequest no_record = {KXCPU_KIND_TEXT + 1, words};
    s->device_convert_result = ops.Base.DeviceConvert(cpu, &no_record);
    s->set_cpu_data_result = ops.Base.SetCpuData(cpu, KXCPU_HANDSHAKE_KEY_IDENTIFY, s->handshake);
}

// One way of driving a CPU object: run fills the script's outputs, and destroy ends the object's
// life through slot 0.
struct Host {
    const char* name;
    void (*run)(void*, HostScript*);
    void (*destroy)(void*);
};

void raw_slot_host_delete(void* cpu) { kxcpu_operations(cpu)->Destroy(cpu, 1); }

// The raw table must stay first, as the test takes kHosts[0] as its reference.
const Host kHosts[] = {
    {"raw operation table", raw_slot_host_run, raw_slot_host_delete},
    {"C++ class (this compiler's ABI)", gnu_class_host_run, gnu_class_host_delete},
#ifdef KX_MSVC_CLASS_HOST
    {"C++ class (MSVC ABI)", msvc_class_host_run, msvc_class_host_delete},
#endif
};

// Copies by stored length, so the result stays valid after the string is released.
std::u16string units(kx_wstr s) { return {kx_wstr_units(s), kx_wstr_length(s)}; }

// Two parameter items: a device points item (selected) and another.
const std::uint16_t kBlock[] = {5, 0, 0x3400, 0x20, 100, 4, 0, 0x1234, 7};

// What one host collected, as text, so that two hosts compare at a glance.
struct HostRun {
    // Value-initialized, so an output that an operation leaves unwritten is zero for every host
    // and still compares equal.
    HostScript script{};
    std::u16string text, register_text, split_rest;

    // Runs the whole script on a CPU object of its own, so no state passes from one host to the
    // next.
    explicit HostRun(const Host& host) {
        void* cpu = CommunicationCPUVA();
        // Opens the code generator; without it the conversions in the script would be refused.
        DeviceCheckTableMake2(cpu, nullptr, kx::test::kMainCpuType);
        script.designation = kx_wstr_from_utf8("D100");
        script.count = 5;
        script.radix_text = kx_wstr_from_utf8("12A");
        script.register_text = kx_wstr_from_utf8("ER2\\R5");
        // A plain literal rather than a kx_wstr, so it is not among the strings released below.
        script.split_text = u"12\tD100";
        script.block = kBlock;
        script.block_bytes = sizeof kBlock;
        host.run(cpu, &script);
        host.destroy(cpu);
        // The texts are copied out before the release loop, because the handles left in script
        // dangle afterwards. Compare these copies, never the handles.
        text = units(script.text);
        register_text = units(script.register_text);
        split_rest = units(script.split_rest);
        // radix_text is missing on purpose: RadixConvert has already released it, and a second
        // release would be one too many. register_text is the handle as the rewrite left it.
        for (kx_wstr s : {script.designation, script.text, script.register_text, script.split_rest})
            kx_wstr_release(s);
    }
};

void expect_same(const HostRun& a, const HostRun& b) {
    for (int i = 0; i < KX_HOST_CONVERSIONS; ++i) {
        SCOPED_TRACE("conversion " + std::to_string(i));
        const HostConversion& x = a.script.conversions[i];
        const HostConversion& y = b.script.conversions[i];
        EXPECT_EQ(x.result, y.result);
        EXPECT_EQ(x.count, y.count);
        EXPECT_EQ(x.access_size, y.access_size);
        EXPECT_EQ(x.address_word, y.address_word);
        // Compares the record's bytes, so a field written at a different width or offset under
        // another ABI shows up as well.
        EXPECT_EQ(std::memcmp(&x.record, &y.record, sizeof x.record), 0);
    }
    EXPECT_EQ(a.script.text_result, b.script.text_result);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.script.radix_result, b.script.radix_result);
    EXPECT_EQ(a.script.radix_number, b.script.radix_number);
    EXPECT_EQ(a.script.register_result, b.script.register_result);
    EXPECT_EQ(a.register_text, b.register_text);
    EXPECT_EQ(a.script.split_result, b.script.split_result);
    EXPECT_EQ(a.script.split_prefix, b.script.split_prefix);
    EXPECT_EQ(a.split_rest, b.split_rest);
    EXPECT_EQ(a.script.table_size, b.script.table_size);
    EXPECT_EQ(a.script.extract_result, b.script.extract_result);
    EXPECT_EQ(a.script.extract_count, b.script.extract_count);
    EXPECT_EQ(a.script.device_convert_result, b.script.device_convert_result);
    EXPECT_EQ(a.script.set_cpu_data_result, b.script.set_cpu_data_result);
    EXPECT_EQ(std::memcmp(a.script.handshake, b.script.handshake, sizeof a.script.handshake), 0);
}

TEST(CppHost, DeclaredClassGetsWhatTheRawTableGets) {
    const HostRun reference(kHosts[0]);
    // The reference run itself means something: D100 converts with the
    // reference generator, the rewrite and the split happened.
    EXPECT_EQ(reference.script.conversions[0].result, 0u);
    EXPECT_EQ(reference.script.conversions[0].record.DeviceCode, 0x20);
    EXPECT_EQ(reference.script.conversions[0].address_word, 100u);
    EXPECT_EQ(reference.text, u"D100");
    EXPECT_EQ(reference.script.radix_number, 0x12A);
    // Block 2, number 5 becomes 2 * 32768 + 5 = 65541.
    EXPECT_EQ(reference.register_text, u"ZR65541");
    // The text "12\tD100" splits at the TAB: 12 is the prefix and D100 the rest.
    EXPECT_EQ(reference.script.split_prefix, 12);
    EXPECT_EQ(reference.split_rest, u"D100");
    // Nine 16-bit words, so 18 bytes.
    EXPECT_EQ(reference.script.table_size, sizeof kBlock);
    // Of the two items in kBlock only the device points item is selected.
    EXPECT_EQ(reference.script.extract_count, 1u);
    EXPECT_TRUE(kxcpu_handshake_matches(KXCPU_HANDSHAKE_KEY_IDENTIFY, reference.script.handshake));
    // The loop includes the raw table again, so a second run on a new object must repeat the
    // reference; a result that varies from run to run fails there and is not mistaken for an ABI
    // difference.
    for (const Host& host : kHosts) {
        SCOPED_TRACE(host.name);
        expect_same(reference, HostRun(host));
    }
}

}  // namespace
