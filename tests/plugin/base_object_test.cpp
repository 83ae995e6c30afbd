// The plain base object answers every operation with its default, through the
// exports and through the raw operation table alike.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "kxcpu_plc_va.h"

namespace {

// The default deleter of std::unique_ptr does not compile for void, which cannot be deleted, so
// objects go back through DeleteCPU. The deleter does not run for a null pointer.
struct CpuDeleter {
    void operator()(void* cpu) const { DeleteCPU(cpu); }
};
using Cpu = std::unique_ptr<void, CpuDeleter>;

// Scratch outputs filled with a pattern, so that a default that writes shows.
struct Outputs {
    // Neither zero nor all ones, so a default that clears or fills its output changes the bytes.
    // One that happened to write 0xA5 would go unseen.
    static constexpr std::uint8_t kPattern = 0xA5;
    std::array<std::uint8_t, 64> bytes;
    Outputs() { bytes.fill(kPattern); }
    void* at(std::size_t offset) { return bytes.data() + offset; }
    bool untouched() const {
        for (std::uint8_t b : bytes)
            if (b != kPattern) return false;
        return true;
    }
};

struct ResultCase {
    const char* name;
    std::function<std::uint32_t(void* cpu, Outputs& out)> call;
};

// Every operation that has a result, with pointers into the scratch area and
// with null pointers.
const ResultCase kResultCases[] = {
    {"DeviceConvert", [](void* c, Outputs& o) { return DeviceConvert(c, static_cast<DeviceConvertRequest*>(o.at(0))); }},
    {"DeviceConvert null", [](void* c, Outputs&) { return DeviceConvert(c, nullptr); }},
    {"DeviceCheckConvert", [](void* c, Outputs& o) { return DeviceCheckConvert(c, static_cast<DeviceCheckConvertRequest*>(o.at(0))); }},
    {"DeviceCheckConvertEX", [](void* c, Outputs& o) { return DeviceCheckConvertEX(c, static_cast<DeviceCheckConvertRequest*>(o.at(0))); }},
    {"DeviceConvertEX", [](void* c, Outputs& o) { return DeviceConvertEX(c, static_cast<DeviceConvertRequest*>(o.at(0))); }},
    {"DevicePointTableSizeGet", [](void* c, Outputs&) { return DevicePointTableSizeGet(c); }},
    {"DevicePointTableAddressGet", [](void* c, Outputs& o) { return DevicePointTableAddressGet(c, static_cast<uintptr_t*>(o.at(0))); }},
    {"DevicePointTableAddressGet null", [](void* c, Outputs&) { return DevicePointTableAddressGet(c, nullptr); }},
    {"DeviceSequenceConvert", [](void* c, Outputs& o) {
         // Four neighbouring words, one for each pointer argument, so a write through any of them
         // lands in bytes that untouched() looks at.
         auto* w = static_cast<uint32_t*>(o.at(0));
         return DeviceSequenceConvert(c, 1, w, w + 1, w + 2, w + 3, 2, 3);
     }},
    {"DeviceSequenceConvert null", [](void* c, Outputs&) {
         return DeviceSequenceConvert(c, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
     }},
    {"DeviceSizeCheckConvert", [](void* c, Outputs& o) {
         // Offset 16 keeps the device code clear of the string handle at offset 0. The pattern
         // bytes there are no valid handle, so the default must answer without following it.
         return DeviceSizeCheckConvert(c, static_cast<const kx_wstr*>(o.at(0)), static_cast<DevCode*>(o.at(16)));
     }},
    {"DeviceSizeCheckConvert null", [](void* c, Outputs&) { return DeviceSizeCheckConvert(c, nullptr, nullptr); }},
    {"WorkDeviceTableRead", [](void* c, Outputs& o) { return WorkDeviceTableRead(c, 0, 4, static_cast<uint32_t*>(o.at(0))); }},
    {"WorkDeviceTableRead null", [](void* c, Outputs&) { return WorkDeviceTableRead(c, 0, 4, nullptr); }},
    {"GetNopCodeData", [](void* c, Outputs&) { return GetNopCodeData(c); }},
    {"DeviceCheckConvertNoRangeCheck", [](void* c, Outputs& o) { return DeviceCheckConvertNoRangeCheck(c, static_cast<DeviceCheckConvertRequest*>(o.at(0))); }},
    {"DeviceCheckConvertNoRangeCheckEX", [](void* c, Outputs& o) { return DeviceCheckConvertNoRangeCheckEX(c, static_cast<DeviceCheckConvertRequest*>(o.at(0))); }},
};

TEST(BaseObject, OperationsWithAResultAnswerNotProvidedAndWriteNothing) {
    Cpu cpu(CommunicationCPU());
    ASSERT_NE(cpu, nullptr);
    // One object serves all cases, but each gets new outputs, so a stray write is reported under
    // the case that made it.
    for (const ResultCase& c : kResultCases) {
        SCOPED_TRACE(c.name);
        Outputs out;
        EXPECT_EQ(c.call(cpu.get(), out), KXCPU_NOT_PROVIDED);
        EXPECT_TRUE(out.untouched());
    }
}

TEST(BaseObject, OperationsWithoutAResultDoNothing) {
    Cpu cpu(CommunicationCPU());
    ASSERT_NE(cpu, nullptr);
    Outputs out;
    // Read as little-endian, bytes 4 to 9 give an item of length 5 with identifier 0x3400, which
    // the series objects select for their table. The base object is thus given something to build
    // from and must still build nothing.
    std::array<std::uint8_t, 16> block{8, 0, 0, 0, 5, 0, 0, 0, 0, 0x34, 0, 0, 0, 0, 0, 0};
    DeviceCheckTableMake2(cpu.get(), block.data(), 0x201);
    DeviceCheckTableMake2(cpu.get(), nullptr, 0x201);
    DeviceCheckTableMake(cpu.get(), 1, 2, 3, 4);
    DevicePointTableGet(cpu.get(), out.at(0));
    DevicePointTableGet(cpu.get(), nullptr);
    WorkDeviceTableMake(cpu.get(), block.data(), static_cast<uint32_t>(block.size()));
    WorkDeviceTableMake(cpu.get(), nullptr, 1000);
    WorkDeviceConvert(cpu.get(), 1, 5, static_cast<DevCode*>(out.at(0)), static_cast<uint32_t*>(out.at(16)));
    WorkDeviceConvert(cpu.get(), 1, 5, nullptr, nullptr);
    EXPECT_TRUE(out.untouched());
    // The tables of a base object never come into being.
    EXPECT_EQ(DevicePointTableSizeGet(cpu.get()), KXCPU_NOT_PROVIDED);
}

// A host holding only the object pointer calls through the table; the slots
// answer as the exports do.
TEST(BaseObject, RawTableSlotsGiveTheDefaults) {
    Cpu cpu(CommunicationCPU());
    ASSERT_NE(cpu, nullptr);
    // The object begins with a pointer to its operation table. The cast therefore makes the object
    // pointer a pointer to that pointer, and one dereference gives the table; each slot then takes
    // the object as its first argument.
    const KXCpuOperations* ops = *static_cast<const KXCpuOperations* const*>(cpu.get());
    Outputs out;
    auto* request = static_cast<DeviceConvertRequest*>(out.at(0));
    auto* check = static_cast<DeviceCheckConvertRequest*>(out.at(0));
    auto* words = static_cast<uint32_t*>(out.at(0));
    EXPECT_EQ(ops->DeviceConvert(cpu.get(), request), KXCPU_NOT_PROVIDED);
    EXPECT_EQ(ops->DeviceCheckConvert(cpu.get(), check), KXCPU_NOT_PROVIDED);
    EXPECT_EQ(ops->DeviceCheckConvertEX(cpu.get(), check), KXCPU_NOT_PROVIDED);
    EXPECT_EQ(ops->DeviceConvertEX(cpu.get(), request), KXCPU_NOT_PROVIDED);
    ops->DeviceCheckTableMake2(cpu.get(), nullptr, 0);
    // The slot takes three numbers after the object where the export of the same name takes four,
    // so calls cannot be moved from one to the other unchanged.
    ops->DeviceCheckTableMake(cpu.get(), 1, 2, 3);
    EXPECT_EQ(ops->DevicePointTableSizeGet(cpu.get()), KXCPU_NOT_PROVIDED);
    EXPECT_EQ(ops->DevicePointTableAddressGet(cpu.get(), nullptr), KXCPU_NOT_PROVIDED);
    ops->DevicePointTableGet(cpu.get(), nullptr);
    ops->WorkDeviceTableMake(cpu.get(), nullptr, 4);
    EXPECT_EQ(ops->DeviceSequenceConvert(cpu.get(), 0, words, words, words, words, 0, 0),
              KXCPU_NOT_PROVIDED);
    ops->WorkDeviceConvert(cpu.get(), 1, 1, nullptr, nullptr);
    EXPECT_EQ(ops->DeviceSizeCheckConvert(cpu.get(), nullptr, nullptr), KXCPU_NOT_PROVIDED);
    EXPECT_EQ(ops->WorkDeviceTableRead(cpu.get(), 0, 1, words), KXCPU_NOT_PROVIDED);
    EXPECT_EQ(ops->GetNopCodeData(cpu.get()), KXCPU_NOT_PROVIDED);
    EXPECT_EQ(ops->DeviceCheckConvertNoRangeCheck(cpu.get(), check), KXCPU_NOT_PROVIDED);
    EXPECT_EQ(ops->DeviceCheckConvertNoRangeCheckEX(cpu.get(), check), KXCPU_NOT_PROVIDED);
    EXPECT_TRUE(out.untouched());

    std::int32_t number = 0;
    // RadixConvert and SetCpuData differ from the operations above: the base object carries them
    // out and answers KXCPU_OK. RadixConvert also takes over the string reference, so the
    // temporary is not released here.
    EXPECT_EQ(ops->RadixConvert(cpu.get(), kx_wstr_from_utf8("42"), 10, &number), KXCPU_OK);
    EXPECT_EQ(number, 42);
    // Key 0 is not a known key, so the answer is KXCPU_OK and the record stays as it was.
    EXPECT_EQ(ops->SetCpuData(cpu.get(), 0, out.at(0)), KXCPU_OK);
    EXPECT_TRUE(out.untouched());

    // Operation 0 without bit 0 destroys the object but leaves its memory to
    // the caller.
    void* memory = cpu.release();
    // cpu.release() came first, so the deleter does not destroy the object a second time. Destroy
    // returns the same pointer, and the memory is then freed by hand.
    EXPECT_EQ(ops->Destroy(memory, 0), memory);
    ::operator delete(memory);
}

TEST(BaseObject, DeleteCpuIgnoresNull) { DeleteCPU(nullptr); }

TEST(BaseObject, EveryFactoryGivesADistinctObject) {
    using Factory = void* (*)();
    const Factory factories[] = {
        CommunicationCPU,     CommunicationCPUVA,   CommunicationCPUVA10, CommunicationCPUVA20,
        CommunicationCPUVA30, CommunicationCPUVA40, CommunicationCPUVA50, CommunicationCPUVK60,
        CommunicationCPUVN70, CommunicationCPUVP81, CommunicationCPUVP82,
    };
    std::vector<Cpu> objects;
    for (Factory factory : factories) {
        // The objects stay in the vector until the end; if they were deleted at once, a later one
        // could reuse an address and the comparison would mean nothing.
        objects.emplace_back(factory());
        ASSERT_NE(objects.back(), nullptr);
        // Compares the newest object with those before it, 55 pairs for the 11 factories. Writing
        // i + 1 < size() keeps the newest from being compared with itself.
        for (std::size_t i = 0; i + 1 < objects.size(); ++i)
            EXPECT_NE(objects[i].get(), objects.back().get());
    }
}

}  // namespace
