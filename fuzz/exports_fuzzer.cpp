// Fuzzes the plug-in end to end, as a host calls it, through the reference
// code generator library: one designation (UTF-8, or raw UTF-16 units when
// the first byte says so) goes through every conversion, check-convert and
// the size check, its record back to text and into a monitor sequence, and
// RadixConvert. What the host hands in must come back as the operations
// promise it: records only on success and never more than their bytes, a
// point count changed only when it is cut, strings replaced only on success.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "support/host_conversion.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::uint8_t kUnwritten = 0xEE;

struct Objects {
    std::array<void*, 4> cpus{};
    Objects() {
        require(kx_registry_use_file(KX_FUZZ_REGISTRY) == 0);
        // Main, PKT and TL libraries, and a model whose file register limits are 0.
        const struct {
            void* (*factory)();
            std::uint32_t cpu_type;
        } kinds[] = {{CommunicationCPUVA, 0x201}, {CommunicationCPUVA, 0x210}, {CommunicationCPUVA, 0x1010},
                     {CommunicationCPUVN70, 0x201}};
        for (std::size_t i = 0; i < cpus.size(); ++i) {
            cpus[i] = kinds[i].factory();
            require(cpus[i] != nullptr);
            DeviceCheckTableMake2(cpus[i], nullptr, kinds[i].cpu_type);
        }
    }
};

// A DeviceConvert or DeviceConvertEX request; the record bytes the kind does
// not write must stay as they were.
struct Converted {
    std::uint32_t result;
    EDevCode record;
};

Converted convert(void* cpu, bool ex, std::uint32_t kind, kx_wstr text, std::int32_t points_in) {
    kx::test::HostConversion conversion(text, points_in, kUnwritten);
    const std::uint32_t result = conversion.run(cpu, kind, ex);
    require(conversion.text() == text);
    const bool detail = kind == KXCPU_KIND_DETAIL || kind == KXCPU_KIND_DETAIL_NO_RANGE_CHECK;
    const std::size_t written = result == KXCPU_OK ? (detail ? sizeof(EDevCode) : sizeof(DevCode)) : 0;
    for (std::size_t i = written; i < conversion.record_bytes().size(); ++i)
        require(conversion.record_bytes()[i] == kUnwritten);
    if (result != KXCPU_POINTS_CUT) require(conversion.points() == points_in);
    if (points_in >= 0) require(conversion.points() <= points_in);
    if (result == KXCPU_OK) require(conversion.access_size() >= 1 && conversion.access_size() <= 10);
    return {result, conversion.record()};
}

// A kind outside the dispatch table reads nothing of the block and answers 0.
void unlisted_kind(void* cpu, std::uint32_t kind) {
    std::uintptr_t words[KXCPU_ARGUMENT_WORDS];
    std::memset(words, kUnwritten, sizeof words);
    DeviceConvertRequest request{kind, words};
    require(DeviceConvert(cpu, &request) == KXCPU_OK);
    require(DeviceConvertEX(cpu, &request) == KXCPU_OK);
}

void check_convert(void* cpu, std::uint32_t (*check)(void*, DeviceCheckConvertRequest*), kx_wstr text,
                   std::uint32_t points, std::uint32_t detail) {
    const kx::WString unwritten = kx::WString::from_utf8("unwritten");
    DeviceCheckConvertRequest request{text, points, detail, kx_wstr_copy(unwritten.get()), 0, 0, 0};
    const std::uint32_t result = check(cpu, &request);
    const kx::WString result_text = kx::WString::adopt(request.ResultText);
    require(request.Text == text);
    if (result != KXCPU_OK) {
        require(result_text.get() == unwritten.get());
        return;
    }
    require(request.Radix == 10 || request.Radix == 16);
    require(request.AccessSize >= 1 && request.AccessSize <= 4);
}

void size_check(void* cpu, kx_wstr text) {
    const kx_wstr text_word = text;
    std::uint8_t record[sizeof(DevCode) + 6];
    std::memset(record, kUnwritten, sizeof record);
    const std::uint32_t result = DeviceSizeCheckConvert(cpu, &text_word, reinterpret_cast<DevCode*>(record));
    const std::size_t written = result == KXCPU_OK ? sizeof(DevCode) : 0;
    for (std::size_t i = written; i < sizeof record; ++i) require(record[i] == kUnwritten);
}

// A record back to text, into a string that is replaced only on success.
void text_of(void* cpu, const EDevCode& record) {
    const kx::WString unwritten = kx::WString::from_utf8("unwritten");
    kx_wstr text = kx_wstr_copy(unwritten.get());
    std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<std::uintptr_t>(&text),
                                                  reinterpret_cast<std::uintptr_t>(&record)};
    DeviceConvertRequest request{KXCPU_KIND_TEXT, words};
    const std::uint32_t result = DeviceConvert(cpu, &request);
    const kx::WString owned = kx::WString::adopt(text);
    if (result != KXCPU_OK) require(owned.get() == unwritten.get());
    else require(owned.view().size() < 128);
}

void sequence(void* cpu, const EDevCode& record) {
    std::uint32_t words[4];
    std::memcpy(words, &record, sizeof words);
    DeviceSequenceConvert(cpu, 1, &words[0], &words[1], &words[2], &words[3], 0, 0);
}

void radix(void* cpu, kx_wstr text, std::int32_t base) {
    std::int32_t number = -1;
    const std::uint32_t result = RadixConvert(cpu, kx_wstr_copy(text), base, &number);
    require(result == KXCPU_OK || result == KXCPU_BAD_DEVICE || result == KXCPU_BAD_NUMBER);
    if (result == KXCPU_OK) require(number >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Objects objects;
    if (size < 3) return 0;
    // Byte 0: the object (bits 0-1), raw UTF-16 (bit 2), the DetailFlag (bit 3),
    // a kind outside the table (bit 4); byte 1: the point count; byte 2: the radix.
    const std::uint8_t selector = data[0];
    void* cpu = objects.cpus[selector & 3];
    const bool raw_units = (selector & 4) != 0;
    const std::uint32_t detail = (selector >> 3) & 1;
    const std::int32_t points = data[1] == 0xFF ? KXCPU_NONE : data[1] * 97;
    const std::int32_t base = data[2] % 40;
    data += 3;
    size -= 3;

    std::u16string units(size / 2, u'\0');  // aligned, whatever the offset of the rest
    std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    const kx::WString text = raw_units ? kx::WString::from_utf16(units)
                                       : kx::WString::from_utf8(std::string(reinterpret_cast<const char*>(data), size).c_str());
    Converted detailed{};
    for (const bool ex : {false, true}) {
        for (const std::uint32_t kind : {KXCPU_KIND_CONVERT, KXCPU_KIND_DETAIL, KXCPU_KIND_NO_RANGE_CHECK,
                                         KXCPU_KIND_DETAIL_NO_RANGE_CHECK}) {
            if (ex && (kind == KXCPU_KIND_DETAIL || kind == KXCPU_KIND_DETAIL_NO_RANGE_CHECK)) continue;
            const Converted converted = convert(cpu, ex, kind, text.get(), points);
            if (kind == KXCPU_KIND_DETAIL) detailed = converted;
        }
    }
    if (selector & 16) unlisted_kind(cpu, 4 + selector % 6);
    for (const auto check : {DeviceCheckConvert, DeviceCheckConvertEX, DeviceCheckConvertNoRangeCheck,
                             DeviceCheckConvertNoRangeCheckEX}) {
        check_convert(cpu, check, text.get(), static_cast<std::uint32_t>(points), detail);
    }
    size_check(cpu, text.get());
    radix(cpu, text.get(), base);
    if (detailed.result == KXCPU_OK) {
        text_of(cpu, detailed.record);
        sequence(cpu, detailed.record);
    }
    // The first 16 bytes as a record from the host.
    if (size >= sizeof(EDevCode)) {
        EDevCode record;
        std::memcpy(&record, data, sizeof record);
        text_of(cpu, record);
        sequence(cpu, record);
    }
    return 0;
}
