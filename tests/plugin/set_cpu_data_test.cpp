/*
 * Checks how an object answers a handshake: SetCpuData gets a key and a record, and for a known
 * key writes the fields that kxcpu_handshake_answers lists for it. The tests that call it start
 * from the same patterned record, so bytes that must stay can be compared with a fresh pattern.
 * The last test checks the answer table itself, whose offsets and widths the field test relies on.
 */
#include <gtest/gtest.h>

#include <array>

#include "kxcpu_plc_va.h"

namespace {

using Record = std::array<std::uint8_t, KXCPU_HANDSHAKE_RECORD_BYTES>;

Record patterned() {
    Record r;
    // Neighbouring bytes differ and the values are the same on each call: 7, 0x18, 0x29 and so on,
    // cut to eight bits.
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(0x11 * i + 7);
    return r;
}

TEST(SetCpuData, UnknownKeysLeaveTheRecordAlone) {
    void* cpu = CommunicationCPU();
    for (std::uint32_t key : {0u, 1u, 0x4B580000u, 0x4B580004u, 0xFFFFFFFFu}) {
        Record record = patterned();
        EXPECT_EQ(SetCpuData(cpu, key, record.data()), KXCPU_OK);
        EXPECT_EQ(record, patterned()) << key;
        EXPECT_FALSE(kxcpu_handshake_matches(key, record.data()));
    }
    DeleteCPU(cpu);
}

TEST(SetCpuData, EachKnownKeyWritesExactlyItsFields) {
    for (void* (*factory)() : {CommunicationCPU, CommunicationCPUVA, CommunicationCPUVN70}) {
        void* cpu = factory();
        for (const KXHandshakeAnswer& answer : kxcpu_handshake_answers) {
            SCOPED_TRACE(answer.Key);
            std::array<bool, KXCPU_HANDSHAKE_RECORD_BYTES> owned{};
            for (std::uint32_t f = 0; f < answer.FieldCount; ++f)
                for (unsigned b = 0; b < answer.Fields[f].Width; ++b) owned[answer.Fields[f].Offset + b] = true;

            Record record = patterned();
            // The untouched pattern must not match already, or the match after the call would
            // prove nothing.
            EXPECT_FALSE(kxcpu_handshake_matches(answer.Key, record.data()));
            EXPECT_EQ(SetCpuData(cpu, answer.Key, record.data()), KXCPU_OK);
            EXPECT_TRUE(kxcpu_handshake_matches(answer.Key, record.data()));
            const Record before = patterned();
            for (std::size_t i = 0; i < record.size(); ++i)
                if (!owned[i]) {
                    EXPECT_EQ(record[i], before[i]) << "byte " << i;
                }
        }
        DeleteCPU(cpu);
    }
}

TEST(SetCpuData, AnswersFitTheRecordAndHaveSixToTenFields) {
    for (const KXHandshakeAnswer& answer : kxcpu_handshake_answers) {
        EXPECT_GE(answer.FieldCount, 6u);
        EXPECT_LE(answer.FieldCount, 10u);
        std::array<bool, KXCPU_HANDSHAKE_RECORD_BYTES> used{};
        for (std::uint32_t f = 0; f < answer.FieldCount; ++f) {
            const KXHandshakeField& field = answer.Fields[f];
            EXPECT_TRUE(field.Width == 1 || field.Width == 2 || field.Width == 4);
            // Stops the test rather than going on, because the loop below uses these offsets as
            // indexes into used.
            ASSERT_LE(field.Offset + field.Width, KXCPU_HANDSHAKE_RECORD_BYTES);
            for (unsigned b = 0; b < field.Width; ++b) {
                EXPECT_FALSE(used[field.Offset + b]) << "fields overlap";
                used[field.Offset + b] = true;
            }
        }
    }
}

}  // namespace
