// EDeviceTextConvert and DeviceSequenceConvert through the operation table.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "conversion_cases.hpp"
#include "conversion_fixture.hpp"

namespace conversions_test {
namespace {

// The two lengths lie on either side of the limit: 127 units plus the NUL take 128 places, while
// 128 units leave no place for the NUL and the conversion answers KXCPU_BAD_DEVICE.
constexpr TextOfLength<127> k127Units(u"D", u'1');
constexpr TextOfLength<128> k128Units(u"D", u'1');

TEST(ReverseConversion, RecordBackToText) {
    // The rows use designated initializers, which must follow the order of these fields. A field
    // left out keeps its default, so a row that names no result expects KXCPU_OK and one without
    // sent expects no generator call.
    struct Row {
        const char* name;
        std::optional<EDevCode> record;  // nullopt: a null record pointer
        bool generator_open = true;
        std::u16string_view text{};      // what the generator writes
        std::uint32_t answer = KXCPU_OK;
        std::uint32_t result = KXCPU_OK;
        std::u16string_view host_text{}; // what the host's string holds afterwards
        std::optional<EDevCode> sent{};  // nullopt: the generator is not asked
    };
    // Codes 0xD8 and 0xDA are cleared together with ExtNumber before the generator sees the
    // record, while Flags, ExtraWord and ExtraByte go through as they are. The 0xD3 row keeps its
    // ExtNumber of 5, which shows that the clearing depends on the code and is not done for every
    // extension.
    const Row rows[] = {
        {.name = "0xD8 goes to the generator as ExtDeviceCode 0 and ExtNumber 0",
         .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD8, .DeviceNumber = 100,
                            .ExtNumber = 5, .Flags = 0x40, .ExtraWord = 3, .ExtraByte = 9}),
         .text = u"D100", .host_text = u"D100",
         .sent = edev({.DeviceCode = 0x20, .DeviceNumber = 100, .Flags = 0x40, .ExtraWord = 3,
                          .ExtraByte = 9})},
        {.name = "0xDA likewise",
         .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xDA, .DeviceNumber = 7, .ExtNumber = 5}),
         .text = u"D7", .host_text = u"D7", .sent = edev({.DeviceCode = 0x20, .DeviceNumber = 7})},
        {.name = "0xD3 is handed on unchanged",
         .record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD3, .DeviceNumber = 7, .ExtNumber = 5}),
         .text = u"D7", .host_text = u"D7",
         .sent = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD3, .DeviceNumber = 7, .ExtNumber = 5})},
        {.name = "a null record", .record = std::nullopt, .text = u"D7",
         .result = KXCPU_BAD_DEVICE, .host_text = u"old"},
        {.name = "no code generator selected", .record = edev({.DeviceCode = 0x20}),
         .generator_open = false, .text = u"D0", .result = KXCPU_NO_GENERATOR, .host_text = u"old"},
        {.name = "the generator's failure code passes through", .record = edev({.DeviceCode = 0x20}),
         .text = u"D0", .answer = 0x1234, .result = 0x1234, .host_text = u"old",
         .sent = edev({.DeviceCode = 0x20})},
        {.name = "an empty text", .record = edev({.DeviceCode = 0x20}), .text = u"",
         .host_text = u"", .sent = edev({.DeviceCode = 0x20})},
        {.name = "127 units and the NUL fill the buffer", .record = edev({.DeviceCode = 0x20}),
         .text = k127Units.view(), .host_text = k127Units.view(), .sent = edev({.DeviceCode = 0x20})},
        {.name = "128 units without a NUL are not taken", .record = edev({.DeviceCode = 0x20}),
         .text = k128Units.view(), .result = KXCPU_BAD_DEVICE, .host_text = u"old",
         .sent = edev({.DeviceCode = 0x20})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeCpu cpu(row.generator_open);
        const fakegen::Fake gen = cpu.generator();
        // The text is set up even in rows that fail, so a conversion that copied it before looking
        // at the answer would replace "old" and be noticed.
        gen.on("ChangeEdevToTextcode").text(row.text).answer(row.answer);
        HostText text(u"old");
        // The call gets a pointer to this copy, and row.record stays as the reference for the
        // comparison after it. Clearing the extension fields in place, rather than in a separate
        // record, would show up there.
        std::optional<EDevCode> host_record = row.record;
        EDevCode* record = host_record ? &*host_record : nullptr;

        EXPECT_EQ(cpu.operations().EDeviceTextConvert(cpu.host(), record, text.get()), row.result);
        EXPECT_EQ(text.view(), row.host_text);
        EXPECT_EQ(host_record, row.record);  // the host's record is never written
        if (row.sent) {
            // Has to stop the test on failure, because the lines below look at the last logged
            // call and need one to exist.
            ASSERT_EQ(gen.count("ChangeEdevToTextcode"), 1u);
            const fakegen::Call call = gen.last("ChangeEdevToTextcode");
            EXPECT_EQ(call.edev, *row.sent);
            EXPECT_EQ(call.option, KX_GEN_OPTION_DEVCODE);
        } else {
            EXPECT_EQ(gen.count("ChangeEdevToTextcode"), 0u);
        }
    }
}

// The record is valid and the generator is open, so the null text pointer alone causes the
// refusal. The empty call log shows that it is noticed before the generator is asked for anything.
TEST(ReverseConversion, NullTextPointer) {
    FakeCpu cpu;
    const EDevCode record = edev({.DeviceCode = 0x20});
    EXPECT_EQ(cpu.operations().EDeviceTextConvert(cpu.host(), &record, nullptr), KXCPU_BAD_DEVICE);
    EXPECT_TRUE(fakegen::calls().empty());
}

// The host's four words are bytes 0-3, 4-7, 8-11 and 12-15 of the record,
// little-endian.
constexpr std::array<std::uint32_t, 4> kWords = {0x04030201u, 0x08070605u, 0x0C0B0A09u,
                                                 0x100F0E0Du};
// Each byte holds its position plus one, so a misplaced byte is visible. DeviceNumber takes bytes
// 2 to 5 and so straddles the first two words: 03 04 from the first and 05 06 from the second read
// as 0x06050403. ExtNumber straddles the second and third words in the same way.
constexpr EDevCode kEntry = edev({.DeviceCode = 0x01, .ExtDeviceCode = 0x02, .DeviceNumber = 0x06050403u,
                          .ExtNumber = 0x0A090807u, .Flags = 0x0C0B, .ExtraWord = 0x0E0D,
                          .ExtraFlags = 0x0F, .ExtraByte = 0x10});
// Differs from kEntry in every byte, so a word that is not written back, or only in part, cannot
// pass for the new one.
constexpr EDevCode kRewritten = edev({.DeviceCode = 0x11, .ExtDeviceCode = 0x22, .DeviceNumber = 0x66554433u,
                              .ExtNumber = 0xAA998877u, .Flags = 0xCCBB, .ExtraWord = 0xEEDD,
                              .ExtraFlags = 0xFF, .ExtraByte = 0x01});
constexpr std::array<std::uint32_t, 4> kRewrittenWords = {0x44332211u, 0x88776655u, 0xCCBBAA99u,
                                                          0x01FFEEDDu};

// The four words are joined into one record, handed to the generator as a list of one entry, and
// split into words again if it succeeds. On a failure the host's words must keep their old values,
// even though the generator may already have rewritten its entry.
TEST(MonitorSequence, WritesBackOnlyOnSuccess) {
    struct Row {
        const char* name;
        bool generator_open;
        std::uint32_t answer;
        std::array<std::uint32_t, 4> after;
        bool asked;
    };
    // The answer column is also the result expected from the call. In the last row the generator
    // is never asked, so KXCPU_NO_GENERATOR has to come from the conversion itself.
    const Row rows[] = {
        {"the generator's entry comes back", true, KXCPU_OK, kRewrittenWords, true},
        {"a failing generator leaves the words", true, 0x1234, kWords, true},
        {"no code generator selected", false, KXCPU_NO_GENERATOR, kWords, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeCpu cpu(row.generator_open);
        const fakegen::Fake gen = cpu.generator();
        gen.on("ChangeEDevListToMonitorSequence").rewrite({kRewritten}).answer(row.answer);
        std::array<std::uint32_t, 4> words = kWords;

        // The three plain arguments are 7, 8 and 9, all different, so that two of them passed on
        // in the wrong order would be caught below.
        EXPECT_EQ(cpu.operations().Base.DeviceSequenceConvert(cpu.host(), 7, &words[0], &words[1],
                                                               &words[2], &words[3], 8, 9),
                  row.answer);
        EXPECT_EQ(words, row.after);
        ASSERT_EQ(gen.count("ChangeEDevListToMonitorSequence"), row.asked ? 1u : 0u);
        // Without a call there is no log entry to look at, so the row ends here.
        if (!row.asked) continue;
        const fakegen::Call call = gen.last("ChangeEDevListToMonitorSequence");
        EXPECT_EQ(call.value, 7u);
        EXPECT_EQ(call.value2, 8u);
        EXPECT_EQ(call.value3, 9u);
        EXPECT_EQ(call.count, 1u);
        ASSERT_EQ(call.list.size(), 1u);
        // The log holds the entry as it was sent, not the rewritten one, so this checks how the
        // words were joined separately from how they are split.
        EXPECT_EQ(call.list[0], kEntry);
    }
}

// Only the third pointer is null. The other three words must stay as they were and the generator
// must not be asked, so the pointers have to be checked before any work starts.
TEST(MonitorSequence, NullWordPointer) {
    FakeCpu cpu;
    std::array<std::uint32_t, 4> words = kWords;
    EXPECT_EQ(cpu.operations().Base.DeviceSequenceConvert(cpu.host(), 0, &words[0], &words[1],
                                                           nullptr, &words[3], 0, 0),
              KXCPU_BAD_DEVICE);
    EXPECT_EQ(words, kWords);
    EXPECT_TRUE(fakegen::calls().empty());
}

}  // namespace
}  // namespace conversions_test
