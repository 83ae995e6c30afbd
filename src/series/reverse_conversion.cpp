// EDeviceTextConvert (an EDevCode back to device text) and
// DeviceSequenceConvert (the monitor sequence of one record the host holds as
// four words), both through the code generator library.
#include <algorithm>
#include <array>
#include <cstring>

#include "bridge/generator_buffers.hpp"
#include "kxcodegen.h"
#include "kxcpu_plc_va.h"
#include "plugin/host_text.hpp"
#include "series/communication_cpu_va.hpp"
#include "series/generator_failure.hpp"

namespace {

constexpr std::size_t kRecordWords = sizeof(EDevCode) / sizeof(std::uint32_t);
using RecordWords = std::array<std::uint32_t*, kRecordWords>;

// Word i holds bytes 4i to 4i+3 of the record, little-endian.
EDevCode record_from_words(const RecordWords& words) noexcept {
    std::array<std::uint8_t, sizeof(EDevCode)> bytes{};
    for (std::size_t w = 0; w < kRecordWords; ++w) {
        for (std::size_t b = 0; b < 4; ++b) {
            bytes[4 * w + b] = static_cast<std::uint8_t>(*words[w] >> (8 * b));
        }
    }
    EDevCode record;
    std::memcpy(&record, bytes.data(), bytes.size());
    return record;
}

void record_to_words(const EDevCode& record, const RecordWords& words) noexcept {
    std::array<std::uint8_t, sizeof(EDevCode)> bytes{};
    std::memcpy(bytes.data(), &record, bytes.size());
    for (std::size_t w = 0; w < kRecordWords; ++w) {
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            value |= static_cast<std::uint32_t>(bytes[4 * w + b]) << (8 * b);
        }
        *words[w] = value;
    }
}

}  // namespace

std::uint32_t KXCommunicationCPUVA::EDeviceTextConvert(const EDevCode* record,
                                                       kx_wstr* text) noexcept {
    kx::bridge::ReverseText buffer;  // zero-filled
    if (record == nullptr || text == nullptr) return KXCPU_BAD_DEVICE;

    // The generator never sees the prefix marks: such a record goes back as
    // the unqualified designation it was decoded from.
    EDevCode local = *record;
    if (local.ExtDeviceCode == KX_EXT_PREFIXED || local.ExtDeviceCode == KX_EXT_PREFIXED_D3) {
        local.ExtDeviceCode = KX_EXT_NONE;
        local.ExtNumber = 0;
    }
    const std::uint32_t answer = GeneratorBridge->ChangeEdevToTextcode(&local, KX_GEN_OPTION_DEVCODE, buffer);
    if (answer != KXCPU_OK) return kx::series::passed_up(answer);

    // A library that fills the whole buffer without a NUL has broken its
    // contract; its text is not taken (nor what it wrote past the buffer).
    const auto end = std::find(buffer.units.begin(), buffer.units.end(), u'\0');
    if (end == buffer.units.end()) return KXCPU_BAD_DEVICE;
    const auto length = static_cast<std::size_t>(end - buffer.units.begin());
    if (kx::plugin::give_host_text(text, buffer.units.data(), length) != 0) return KXCPU_NO_MEMORY;
    return KXCPU_OK;
}

std::uint32_t KXCommunicationCPUVA::DeviceSequenceConvert(std::uint32_t first, std::uint32_t* word0,
                                                          std::uint32_t* word1, std::uint32_t* word2,
                                                          std::uint32_t* word3, std::uint32_t sixth,
                                                          std::uint32_t seventh) noexcept {
    const RecordWords words = {word0, word1, word2, word3};
    if (std::find(words.begin(), words.end(), nullptr) != words.end()) return KXCPU_BAD_DEVICE;

    kx::bridge::MonitorEntry entry;
    entry.value = record_from_words(words);
    const std::uint32_t answer = GeneratorBridge->ChangeEDevListToMonitorSequence(first, entry, sixth, seventh);
    if (answer != KXCPU_OK) return kx::series::passed_up(answer);
    record_to_words(entry.value, words);  // the one entry, not what was written behind it
    return KXCPU_OK;
}
