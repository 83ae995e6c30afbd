// What every operation of every model answers over the digest corpus, held as
// one 64-bit digest per operation and model (expected_digests.inc). A change
// that speeds the conversions up must leave every digest as it is; a change
// meant to alter answers rewrites the file, deliberately:
//   KX_OUTPUT_DIGEST_PRINT=1 <build>/bin/output_digest_test    (the lines of the file)
//   KX_OUTPUT_DIGEST_DUMP=<folder> <build>/bin/output_digest_test
// The second writes each call's outputs to <folder>/<model>.txt, one line a
// call, to compare two builds call by call.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "digest_corpus.hpp"
#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "output_digest.hpp"
#include "support/host_cpu.hpp"
#include "support/host_request.hpp"
#include "support/parameter_items.hpp"

namespace kx::output_digest::test {
namespace {

using namespace kx::test;

struct ExpectedDigest {
    const char* operation;
    const char* model;
    std::uint64_t digest;
};

constexpr ExpectedDigest kExpectedDigests[] = {
#include "expected_digests.inc"
};

// The corpus texts as host strings, made once.
const std::vector<WString>& host_texts() {
    static const std::vector<WString> texts = [] {
        std::vector<WString> made;
        for (const std::u16string& text : digest_corpus().texts) made.push_back(WString::from_utf16(text));
        return made;
    }();
    return texts;
}

std::u16string_view view_of(kx_wstr s) { return {kx_wstr_units(s), kx_wstr_length(s)}; }

// The string a host hands over to receive a text, by call index in one of
// four states: a fresh one, the one the call before left (a host that reuses
// its request), one the host holds a second reference to (which must not
// change), and one too short for most texts.
class ReceivingString {
public:
    ReceivingString() = default;
    ReceivingString(const ReceivingString&) = delete;
    ReceivingString& operator=(const ReceivingString&) = delete;
    ~ReceivingString() {
        kx_wstr_release(word_);
        kx_wstr_release(shared_);
    }

    kx_wstr prepare(std::size_t index) {
        switch (index % 4) {
        case 0: renew(kUnwrittenText); break;
        case 1: break;
        case 2:
            renew(kUnwrittenText);
            shared_ = kx_wstr_copy(word_);
            break;
        default: renew(u"x"); break;
        }
        return word_;
    }
    // Takes the string the call left and adds it, and the host's second
    // reference, to the outputs.
    void finish(kx_wstr left, Outputs& outputs) {
        word_ = left;
        outputs.text(view_of(word_));
        if (shared_ == nullptr) return;
        outputs.text(view_of(shared_));
        kx_wstr_release(std::exchange(shared_, nullptr));
    }

private:
    void renew(std::u16string_view text) {
        kx_wstr_release(word_);
        word_ = kx_wstr_from_utf16(text.data(), text.size());
    }

    kx_wstr word_ = nullptr;
    kx_wstr shared_ = nullptr;
};

EDevCode unwritten_record() {
    EDevCode record;
    std::memset(&record, 0xEE, sizeof record);
    return record;
}

// DeviceConvert or DeviceConvertEX of one kind, over the texts.
void convert_by_request(void* cpu, Digest& digest, bool ex, std::uint32_t kind) {
    const std::vector<WString>& texts = host_texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        kx_wstr word = texts[i].get();
        EDevCode record = unwritten_record();
        std::int32_t points = point_count_for(i);
        std::uint32_t access_size = kUnwritten;
        std::uint32_t address_word = kUnwritten;
        std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {
            0, reinterpret_cast<std::uintptr_t>(&word), reinterpret_cast<std::uintptr_t>(&record),
            reinterpret_cast<std::uintptr_t>(&points), reinterpret_cast<std::uintptr_t>(&access_size),
            reinterpret_cast<std::uintptr_t>(&address_word)};
        DeviceConvertRequest request{kind, words};
        const std::uint32_t result = ex ? DeviceConvertEX(cpu, &request) : DeviceConvert(cpu, &request);
        digest.add(i, Outputs()
                          .u32(result)
                          .record(record)
                          .u32(static_cast<std::uint32_t>(points))
                          .u32(access_size)
                          .u32(address_word)
                          .u8(word == texts[i].get()));
    }
}

// One of the six extended conversions called through its slot.
void convert_by_slot(void* cpu, Digest& digest, KXEDeviceConvertFn KXSeriesOperations::*slot) {
    const KXEDeviceConvertFn convert = series_operations(cpu).*slot;
    const std::vector<WString>& texts = host_texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const kx_wstr word = texts[i].get();
        EDevCode record = unwritten_record();
        std::int32_t points = point_count_for(i);
        std::uint32_t access_size = kUnwritten;
        std::uint32_t address_word = kUnwritten;
        const std::uint32_t result = convert(cpu, &word, &record, &points, &access_size, &address_word);
        digest.add(i, Outputs()
                          .u32(result)
                          .record(record)
                          .u32(static_cast<std::uint32_t>(points))
                          .u32(access_size)
                          .u32(address_word));
    }
}

using CheckFn = std::uint32_t (*)(void*, DeviceCheckConvertRequest*);

void check_convert(void* cpu, Digest& digest, CheckFn check, std::uint32_t detail_flag) {
    const std::vector<WString>& texts = host_texts();
    ReceivingString result_text;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        DeviceCheckConvertRequest request{};
        request.Text = texts[i].get();
        request.PointCount = static_cast<std::uint32_t>(point_count_for(i));
        request.DetailFlag = detail_flag;
        request.ResultText = result_text.prepare(i);
        request.AddressWord = kUnwritten;
        request.AccessSize = kUnwritten;
        request.Radix = kUnwritten;
        Outputs outputs;
        outputs.u32(check(cpu, &request));
        result_text.finish(request.ResultText, outputs);
        outputs.u32(request.PointCount).u32(request.AddressWord).u32(request.AccessSize).u32(request.Radix);
        outputs.u8(request.Text == texts[i].get()).u32(request.DetailFlag);
        digest.add(i, outputs);
    }
}

void size_check_convert(void* cpu, Digest& digest) {
    const std::vector<WString>& texts = host_texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const kx_wstr word = texts[i].get();
        DevCode record;
        std::memset(&record, 0xEE, sizeof record);
        const std::uint32_t result = DeviceSizeCheckConvert(cpu, &word, &record);
        digest.add(i, Outputs().u32(result).bytes(&record, sizeof record));
    }
}

void radix_convert(void* cpu, Digest& digest) {
    const std::vector<WString>& texts = host_texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Outputs outputs;
        for (const std::int32_t radix : {10, 16, 8}) {
            std::int32_t number = 0x7EEEEEEE;
            outputs.u32(RadixConvert(cpu, kx_wstr_copy(texts[i].get()), radix, &number));
            outputs.u32(static_cast<std::uint32_t>(number));
        }
        digest.add(i, outputs);
    }
}

void extended_file_register_convert(void* cpu, Digest& digest) {
    const auto convert = series_operations(cpu).ExtendedFileRegisterConvert;
    const std::vector<WString>& texts = host_texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        WString text = texts[i];
        kx_wstr word = text.release();
        std::int32_t count = point_count_for(i);
        const std::uint32_t result = convert(cpu, &word, &count);
        text = WString::adopt(word);
        digest.add(i, Outputs().u32(result).text(text.view()).u32(static_cast<std::uint32_t>(count)));
    }
}

void point_count_split(void* cpu, Digest& digest) {
    const auto split = series_operations(cpu).PointCountSplit;
    const std::vector<std::u16string>& texts = digest_corpus().texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::int32_t prefix = 0x7EEEEEEE;
        kx_wstr rest = kx_wstr_from_utf16(kUnwrittenText.data(), kUnwrittenText.size());
        const std::uint32_t result = split(cpu, texts[i].c_str(), &prefix, &rest);
        const WString left = WString::adopt(rest);
        digest.add(i, Outputs().u32(result).u32(static_cast<std::uint32_t>(prefix)).text(left.view()));
    }
}

// The records back to text: through DeviceConvert kind 3, or the slot.
void text_convert(void* cpu, Digest& digest, bool by_slot) {
    const auto convert = by_slot ? series_operations(cpu).EDeviceTextConvert : nullptr;
    const std::vector<EDevCode>& records = digest_corpus().records;
    ReceivingString text;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const EDevCode record = records[i];
        kx_wstr word = text.prepare(i);
        std::uint32_t result = 0;
        if (by_slot) {
            result = convert(cpu, &record, &word);
        } else {
            std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {
                0, reinterpret_cast<std::uintptr_t>(&word), reinterpret_cast<std::uintptr_t>(&record), 0, 0, 0};
            DeviceConvertRequest request{KXCPU_KIND_TEXT, words};
            result = DeviceConvert(cpu, &request);
        }
        Outputs outputs;
        outputs.u32(result);
        text.finish(word, outputs);
        outputs.u8(std::memcmp(&record, &records[i], sizeof record) == 0);
        digest.add(i, outputs);
    }
}

void sequence_convert(void* cpu, Digest& digest) {
    const std::vector<EDevCode>& records = digest_corpus().records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::uint32_t words[4];
        static_assert(sizeof words == sizeof(EDevCode));
        std::memcpy(words, &records[i], sizeof words);
        const std::uint32_t result =
            DeviceSequenceConvert(cpu, 7, &words[0], &words[1], &words[2], &words[3], 8, 9);
        digest.add(i, Outputs().u32(result).u32(words[0]).u32(words[1]).u32(words[2]).u32(words[3]));
    }
}

Words points_block() {
    constexpr std::uint8_t D = 0x20, X = 0x10, CN = 0x46, ZR = 0x28, Z = 0x60;
    return counted_block(
        device_points_item({{D, 200}, {X, KX_CG_POINTS_NO_RANGE}, {CN, 10}, {ZR, 100000}, {Z, 5}}));
}

// The tables, the NOP code and the handshake, each from a fixed script; last,
// since it rewrites the work device table and the parameter block.
void tables(void* cpu, Digest& digest, bool series) {
    std::size_t call = 0;
    const auto add = [&](const Outputs& outputs) { digest.add(call++, outputs); };

    const std::uint32_t size = DevicePointTableSizeGet(cpu);
    std::uintptr_t address = 0;
    const std::uint32_t address_result = DevicePointTableAddressGet(cpu, &address);
    std::vector<unsigned char> table(std::min<std::uint32_t>(size, 0x10000) + 16, 0xEE);
    DevicePointTableGet(cpu, table.data());
    add(Outputs().u32(size).u32(address_result).u8(address != 0).bytes(table.data(), table.size()));
    add(Outputs().u32(GetNopCodeData(cpu)).u32(GetNopCodeData(cpu)));
    DeviceCheckTableMake(cpu, 1, 2, 3, 4);
    add(Outputs().u32(DevicePointTableSizeGet(cpu)));

    unsigned char work[1028 + 8];
    for (std::size_t i = 0; i < sizeof work; ++i) work[i] = static_cast<unsigned char>(i * 7 + 3);
    WorkDeviceTableMake(cpu, work, sizeof work);
    for (std::uint32_t entry = 0; entry <= 130; ++entry) {
        for (const std::uint32_t offset : {0u, 5u, 0xFFFFu, 0xFFFFFFFFu}) {
            DevCode record;
            std::memset(&record, 0xEE, sizeof record);
            std::uint32_t value = kUnwritten;
            WorkDeviceConvert(cpu, entry, offset, &record, &value);
            add(Outputs().bytes(&record, sizeof record).u32(value));
        }
    }
    for (const std::uint32_t index : {0u, 1u, 100u, 256u, 257u, 0xFFFFFFFFu}) {
        for (const std::uint32_t count : {0u, 1u, 5u, 300u}) {
            std::vector<std::uint32_t> words(310, kUnwritten);
            const std::uint32_t result = WorkDeviceTableRead(cpu, index, count, words.data());
            add(Outputs().u32(result).bytes(words.data(), words.size() * sizeof(std::uint32_t)));
        }
    }
    for (const std::uint32_t key : {KXCPU_HANDSHAKE_KEY_IDENTIFY, KXCPU_HANDSHAKE_KEY_INTERFACE,
                                    KXCPU_HANDSHAKE_KEY_RECORDS, 0u}) {
        unsigned char record[KXCPU_HANDSHAKE_RECORD_BYTES];
        std::memset(record, 0xEE, sizeof record);
        add(Outputs().u32(SetCpuData(cpu, key, record)).bytes(record, sizeof record));
    }
    if (!series) return;

    const KXSeriesOperations& ops = series_operations(cpu);
    const Words block = points_block();
    std::uint32_t count = kUnwritten;
    const void** list = nullptr;
    const std::uint32_t extract = ops.DeviceItemExtract(cpu, static_cast<std::uint32_t>(block.size() - 2),
                                                        block.data() + 2, &count, &list);
    Outputs items;
    items.u32(extract).u32(count);
    for (std::uint32_t n = 0; list != nullptr && n < count; ++n)
        items.u32(static_cast<std::uint32_t>(static_cast<const std::uint16_t*>(list[n]) - block.data()));
    kx_task_free(list);
    add(items);
    ops.ParameterBlockSet(cpu, block.data(), static_cast<std::uint32_t>(block.size() * 2), 0, 0);
    add(Outputs().u32(DevicePointTableSizeGet(cpu)));
}

struct Operation {
    const char* name;
    bool series_only; // an operation table slot past those of the base object
    void (*run)(void* cpu, Digest& digest);
};

constexpr Operation kOperations[] = {
    {"DeviceConvert kind 0", false, [](void* c, Digest& d) { convert_by_request(c, d, false, KXCPU_KIND_CONVERT); }},
    {"DeviceConvert kind 1", false, [](void* c, Digest& d) { convert_by_request(c, d, false, KXCPU_KIND_DETAIL); }},
    {"DeviceConvert kind 10", false, [](void* c, Digest& d) { convert_by_request(c, d, false, KXCPU_KIND_NO_RANGE_CHECK); }},
    {"DeviceConvert kind 11", false,
     [](void* c, Digest& d) { convert_by_request(c, d, false, KXCPU_KIND_DETAIL_NO_RANGE_CHECK); }},
    {"DeviceConvert kind 2", false, [](void* c, Digest& d) { convert_by_request(c, d, false, 2); }},
    {"DeviceConvertEX kind 0", false, [](void* c, Digest& d) { convert_by_request(c, d, true, KXCPU_KIND_CONVERT); }},
    {"DeviceConvertEX kind 1", false, [](void* c, Digest& d) { convert_by_request(c, d, true, KXCPU_KIND_DETAIL); }},
    {"DeviceConvertEX kind 10", false, [](void* c, Digest& d) { convert_by_request(c, d, true, KXCPU_KIND_NO_RANGE_CHECK); }},
    {"EDeviceConvert", true, [](void* c, Digest& d) { convert_by_slot(c, d, &KXSeriesOperations::EDeviceConvert); }},
    {"EDeviceConvertEX", true, [](void* c, Digest& d) { convert_by_slot(c, d, &KXSeriesOperations::EDeviceConvertEX); }},
    {"EDeviceDetailConvert", true,
     [](void* c, Digest& d) { convert_by_slot(c, d, &KXSeriesOperations::EDeviceDetailConvert); }},
    {"EDeviceConvertNoRangeCheck", true,
     [](void* c, Digest& d) { convert_by_slot(c, d, &KXSeriesOperations::EDeviceConvertNoRangeCheck); }},
    {"EDeviceConvertNoRangeCheckEX", true,
     [](void* c, Digest& d) { convert_by_slot(c, d, &KXSeriesOperations::EDeviceConvertNoRangeCheckEX); }},
    {"EDeviceDetailConvertNoRangeCheck", true,
     [](void* c, Digest& d) { convert_by_slot(c, d, &KXSeriesOperations::EDeviceDetailConvertNoRangeCheck); }},
    {"DeviceCheckConvert", false, [](void* c, Digest& d) { check_convert(c, d, DeviceCheckConvert, 0); }},
    {"DeviceCheckConvert detail", false, [](void* c, Digest& d) { check_convert(c, d, DeviceCheckConvert, 1); }},
    {"DeviceCheckConvertEX", false, [](void* c, Digest& d) { check_convert(c, d, DeviceCheckConvertEX, 0); }},
    {"DeviceCheckConvertEX detail", false, [](void* c, Digest& d) { check_convert(c, d, DeviceCheckConvertEX, 1); }},
    {"DeviceCheckConvertNoRangeCheck", false,
     [](void* c, Digest& d) { check_convert(c, d, DeviceCheckConvertNoRangeCheck, 0); }},
    {"DeviceCheckConvertNoRangeCheck detail", false,
     [](void* c, Digest& d) { check_convert(c, d, DeviceCheckConvertNoRangeCheck, 1); }},
    {"DeviceCheckConvertNoRangeCheckEX", false,
     [](void* c, Digest& d) { check_convert(c, d, DeviceCheckConvertNoRangeCheckEX, 0); }},
    {"DeviceCheckConvertNoRangeCheckEX detail", false,
     [](void* c, Digest& d) { check_convert(c, d, DeviceCheckConvertNoRangeCheckEX, 2); }},
    {"DeviceSizeCheckConvert", false, size_check_convert},
    {"RadixConvert", false, radix_convert},
    {"ExtendedFileRegisterConvert", true, extended_file_register_convert},
    {"PointCountSplit", true, point_count_split},
    {"DeviceConvert kind 3", false, [](void* c, Digest& d) { text_convert(c, d, false); }},
    {"EDeviceTextConvert", true, [](void* c, Digest& d) { text_convert(c, d, true); }},
    {"DeviceSequenceConvert", false, sequence_convert},
    {"tables", false, [](void* c, Digest& d) { tables(c, d, false); }},
    {"series tables", true, [](void* c, Digest& d) { tables(c, d, true); }},
};

enum class Opening { None, Plain, WithPoints };

struct Model {
    const char* name;
    Factory factory;
    bool series;
    Opening opening;
};

constexpr Model kModels[] = {
    {"CPU", CommunicationCPU, false, Opening::Plain},
    {"VA", CommunicationCPUVA, true, Opening::Plain},
    {"VA10", CommunicationCPUVA10, true, Opening::Plain},
    {"VA20", CommunicationCPUVA20, true, Opening::Plain},
    {"VA30", CommunicationCPUVA30, true, Opening::Plain},
    {"VA40", CommunicationCPUVA40, true, Opening::Plain},
    {"VA50", CommunicationCPUVA50, true, Opening::Plain},
    {"VK60", CommunicationCPUVK60, true, Opening::Plain},
    {"VN70", CommunicationCPUVN70, true, Opening::Plain},
    {"VP81", CommunicationCPUVP81, true, Opening::Plain},
    {"VP82", CommunicationCPUVP82, true, Opening::Plain},
    {"VAWithPoints", CommunicationCPUVA, true, Opening::WithPoints},
    {"VAUnopened", CommunicationCPUVA, true, Opening::None},
};

const ExpectedDigest* expected_digest(const char* operation, const char* model) {
    for (const ExpectedDigest& e : kExpectedDigests)
        if (std::strcmp(e.operation, operation) == 0 && std::strcmp(e.model, model) == 0) return &e;
    return nullptr;
}

std::string digest_line(const char* operation, const char* model, std::uint64_t digest) {
    char line[160];
    std::snprintf(line, sizeof line, "{\"%s\", \"%s\", 0x%016llXu},", operation, model,
                  static_cast<unsigned long long>(digest));
    return line;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

class OutputDigest : public ::testing::TestWithParam<Model> {};

TEST_P(OutputDigest, EveryOperationAnswersAsRecorded) {
    const Model& model = GetParam();
    const HostCpu cpu(model.factory);
    ASSERT_NE(cpu.get(), nullptr);
    const Words block = points_block();
    if (model.opening != Opening::None) cpu.open(kMainCpuType, model.opening == Opening::WithPoints ? block.data() : nullptr);

    std::unique_ptr<std::FILE, FileCloser> dump;
    if (const char* folder = std::getenv("KX_OUTPUT_DIGEST_DUMP")) {
        dump.reset(std::fopen((std::string(folder) + "/" + model.name + ".txt").c_str(), "w"));
        ASSERT_NE(dump, nullptr) << "cannot write into " << folder;
    }
    const bool print = std::getenv("KX_OUTPUT_DIGEST_PRINT") != nullptr;

    for (const Operation& operation : kOperations) {
        if (operation.series_only && !model.series) continue;
        Digest digest(dump.get(), operation.name);
        operation.run(cpu.get(), digest);
        const std::string line = digest_line(operation.name, model.name, digest.value());
        if (print) std::printf("%s\n", line.c_str());
        const ExpectedDigest* expected = expected_digest(operation.name, model.name);
        if (expected == nullptr) {
            ADD_FAILURE() << "no digest recorded for " << operation.name << " of " << model.name << "; it is\n" << line;
        } else {
            EXPECT_EQ(digest.value(), expected->digest)
                << operation.name << " of " << model.name << " answers otherwise than recorded; now\n" << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, OutputDigest, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<Model>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kx::output_digest::test
