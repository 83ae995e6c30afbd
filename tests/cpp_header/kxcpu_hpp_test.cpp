// kxcpu.hpp against the raw exports it wraps: for designations that succeed,
// fail and are cut, each operation answers through the header exactly what
// the export answers a C host; loading says what went wrong; a Cpu deletes
// its object once, and keeps the plug-in loaded while it lives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kxcpu.hpp"

namespace {

using kxcpu::Range;
using kxcpu::Result;

bool same(const void* a, const void* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }

class KxcpuHpp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(kx_registry_use_file(KX_TEST_REGISTRY), 0); }

    void SetUp() override { cpu_.make_check_table(nullptr, 0x201); }

    // DeviceConvert or DeviceConvertEX called as a C host calls it.
    template <class Record>
    kxcpu::Converted<Record> raw_convert(decltype(&::DeviceConvert) operation, std::uint32_t kind, const char* text,
                                         std::int32_t points) {
        kxcpu::Converted<Record> raw;
        raw.points = points;
        kx_wstr string = kx_wstr_from_utf8(text);
        std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0,
                                                      reinterpret_cast<std::uintptr_t>(&string),
                                                      reinterpret_cast<std::uintptr_t>(&raw.record),
                                                      reinterpret_cast<std::uintptr_t>(&raw.points),
                                                      reinterpret_cast<std::uintptr_t>(&raw.access_size),
                                                      reinterpret_cast<std::uintptr_t>(&raw.address_word)};
        DeviceConvertRequest request{kind, words};
        raw.result = Result{operation(cpu_.get(), &request)};
        kx_wstr_release(string);
        return raw;
    }

    template <class Record>
    static void expect_same(const kxcpu::Converted<Record>& header, const kxcpu::Converted<Record>& raw) {
        EXPECT_EQ(header.result, raw.result);
        EXPECT_TRUE(same(&header.record, &raw.record, sizeof(Record)));
        EXPECT_EQ(header.access_size, raw.access_size);
        EXPECT_EQ(header.address_word, raw.address_word);
        EXPECT_EQ(header.points, raw.points);
    }

    kxcpu::Plugin plugin_;  // the build tree's plug-in, named by kxcpu::host
    const kxcpu::Exports& raw_ = plugin_.exports();
    kxcpu::Cpu cpu_ = plugin_.create(kxcpu::Model::VA);
};

// A designation that converts, one refused, one with a bad number, one whose
// points are cut, one with a prefix, a qualified one, and the empty text.
struct Designation {
    const char* text;
    std::int32_t points;
};
const Designation kDesignations[] = {{"D100", 10}, {"X1F", KXCPU_NONE}, {"QQ7", KXCPU_NONE}, {"D99999", 1},
                                     {"D100", 20000}, {"5\tD100", KXCPU_NONE}, {"U3E0\\G10", 2}, {"", 1}};

TEST_F(KxcpuHpp, ConversionsAnswerAsTheExports) {
    for (const Designation& d : kDesignations) {
        SCOPED_TRACE(d.text);
        for (const Range range : {Range::checked, Range::unchecked}) {
            const bool checked = range == Range::checked;
            expect_same(cpu_.convert(d.text, d.points, range),
                        raw_convert<DevCode>(raw_.DeviceConvert, checked ? 0 : 10, d.text, d.points));
            expect_same(cpu_.convert_detail(d.text, d.points, range),
                        raw_convert<EDevCode>(raw_.DeviceConvert, checked ? 1 : 11, d.text, d.points));
            expect_same(cpu_.convert_ex(d.text, d.points, range),
                        raw_convert<DevCode>(raw_.DeviceConvertEX, checked ? 0 : 10, d.text, d.points));
        }
    }
    EXPECT_EQ(cpu_.convert("D100").result, Result::KXCPU_OK);
    EXPECT_EQ(cpu_.convert("QQ7").result, Result::KXCPU_BAD_DEVICE);
}

TEST_F(KxcpuHpp, CheckConversionsAnswerAsTheExports) {
    decltype(&::DeviceCheckConvert) operations[2][2] = {
        {raw_.DeviceCheckConvert, raw_.DeviceCheckConvertEX},
        {raw_.DeviceCheckConvertNoRangeCheck, raw_.DeviceCheckConvertNoRangeCheckEX}};
    for (const Designation& d : kDesignations) {
        for (const bool ex : {false, true})
            for (const bool detail : {false, true})
                for (const Range range : {Range::checked, Range::unchecked}) {
                    SCOPED_TRACE(std::string(d.text) + (ex ? " ex" : "") + (detail ? " detail" : "") +
                                 (range == Range::checked ? "" : " unchecked"));
                    const std::uint32_t points = static_cast<std::uint32_t>(d.points);
                    const kxcpu::Checked header = cpu_.check(d.text, {points, detail, ex, range});
                    DeviceCheckConvertRequest request{};
                    request.Text = kx_wstr_from_utf8(d.text);
                    request.PointCount = points;
                    request.DetailFlag = detail ? 1u : 0u;
                    const Result raw{operations[range == Range::unchecked][ex](cpu_.get(), &request)};
                    EXPECT_EQ(header.result, raw);
                    EXPECT_EQ(header.text.view(), kxcpu::String::share(request.ResultText).view());
                    EXPECT_EQ(header.radix, request.Radix);
                    EXPECT_EQ(header.access_size, request.AccessSize);
                    EXPECT_EQ(header.address_word, request.AddressWord);
                    EXPECT_EQ(header.points, request.PointCount);
                    kx_wstr_release(request.Text);
                    kx_wstr_release(request.ResultText);
                }
    }
    const kxcpu::Checked d100 = cpu_.check("D100");
    EXPECT_EQ(d100.text, std::u16string_view(u"D"));
    EXPECT_EQ(d100.text.to_utf8(), "D");
}

TEST_F(KxcpuHpp, TextSizeRadixAndSequenceAnswerAsTheExports) {
    for (const Designation& d : kDesignations) {
        SCOPED_TRACE(d.text);
        const kxcpu::DetailConversion detail = cpu_.convert_detail(d.text);

        const kxcpu::TextAnswer text = cpu_.to_text(detail.record);
        kx_wstr raw_text = nullptr;
        std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<std::uintptr_t>(&raw_text),
                                                      reinterpret_cast<std::uintptr_t>(&detail.record)};
        DeviceConvertRequest request{KXCPU_KIND_TEXT, words};
        EXPECT_EQ(text.result, Result{raw_.DeviceConvert(cpu_.get(), &request)});
        EXPECT_EQ(text.text, kxcpu::String::adopt(raw_text));

        const kxcpu::Sized size = cpu_.size_check(d.text);
        const kxcpu::String string = kxcpu::String::from_utf8(d.text);
        const kx_wstr raw_string = string.get();
        DevCode record{};
        EXPECT_EQ(size.result, Result{raw_.DeviceSizeCheckConvert(cpu_.get(), &raw_string, &record)});
        EXPECT_TRUE(same(&size.record, &record, sizeof record));

        const kxcpu::Sequence sequence = cpu_.sequence(detail.record, 1, 2, 3);
        std::uint32_t w[4];
        std::memcpy(w, &detail.record, sizeof w);  // the words of the record on a little-endian machine
        const Result raw_sequence{raw_.DeviceSequenceConvert(cpu_.get(), 1, &w[0], &w[1], &w[2], &w[3], 2, 3)};
        EXPECT_EQ(sequence.result, raw_sequence);
        // The words change only on success; the header gives back the record it was given otherwise.
        EXPECT_TRUE(same(&sequence.record, w, sizeof w));
    }
    for (const char* digits : {"1F", "-7", "zz", "80000000", ""}) {
        SCOPED_TRACE(digits);
        for (const std::int32_t radix : {10, 16}) {
            std::int32_t number = 0;
            const kxcpu::Number header = cpu_.radix(digits, radix);
            EXPECT_EQ(header.result, Result{raw_.RadixConvert(cpu_.get(), kx_wstr_from_utf8(digits), radix, &number)});
            EXPECT_EQ(header.value, number);
        }
    }
}

TEST_F(KxcpuHpp, TablesNopCodeAndHandshakeAnswerAsTheExports) {
    EXPECT_EQ(cpu_.point_table_size(), raw_.DevicePointTableSizeGet(cpu_.get()));
    const std::vector<std::byte> table = cpu_.point_table();
    std::vector<std::byte> raw_table(raw_.DevicePointTableSizeGet(cpu_.get()));
    raw_.DevicePointTableGet(cpu_.get(), raw_table.data());
    EXPECT_EQ(table, raw_table);
    std::uintptr_t address = 0;
    const kxcpu::Address header_address = cpu_.point_table_address();
    EXPECT_EQ(header_address.result, Result{raw_.DevicePointTableAddressGet(cpu_.get(), &address)});
    EXPECT_EQ(header_address.address, address);

    std::vector<std::byte> work(12);
    for (std::size_t i = 0; i < work.size(); ++i) work[i] = std::byte(i + 1);
    cpu_.make_work_table(work);
    for (const auto& [index, count] : {std::pair{0u, 3u}, {255u, 5u}, {257u, 1u}}) {
        const kxcpu::WorkWords words = cpu_.read_work_table(index, count);
        std::vector<std::uint32_t> raw_words(count);
        EXPECT_EQ(words.result, Result{raw_.WorkDeviceTableRead(cpu_.get(), index, count, raw_words.data())});
        raw_words.resize(words.words.size());
        EXPECT_EQ(words.words, raw_words);
    }
    EXPECT_EQ(cpu_.read_work_table(255, 5).words.size(), 2u);
    const kxcpu::WorkDevice device = cpu_.work_device(1, 5);
    DevCode record{};
    std::uint32_t value = 0;
    raw_.WorkDeviceConvert(cpu_.get(), 1, 5, &record, &value);
    EXPECT_TRUE(same(&device.record, &record, sizeof record));
    EXPECT_EQ(device.value, value);

    EXPECT_EQ(cpu_.nop_code(), raw_.GetNopCodeData(cpu_.get()));

    for (const std::uint32_t key : {KXCPU_HANDSHAKE_KEY_IDENTIFY, KXCPU_HANDSHAKE_KEY_INTERFACE,
                                    KXCPU_HANDSHAKE_KEY_RECORDS, 0x12345678u}) {
        std::array<std::uint8_t, KXCPU_HANDSHAKE_RECORD_BYTES> header{}, raw{};
        EXPECT_EQ(cpu_.set_cpu_data(key, header), Result{raw_.SetCpuData(cpu_.get(), key, raw.data())});
        EXPECT_EQ(header, raw);
        EXPECT_EQ(kxcpu_handshake_matches(key, header.data()), key != 0x12345678u);
    }
    // The four-word form changes nothing.
    cpu_.make_check_table(1, 2, 3, 4);
    EXPECT_EQ(cpu_.point_table(), table);
}

TEST_F(KxcpuHpp, TheBaseObjectProvidesNothing) {
    kxcpu::Cpu base = plugin_.create(kxcpu::Model::Base);
    EXPECT_EQ(base.convert("D100").result, Result::KXCPU_NOT_PROVIDED);
    EXPECT_EQ(base.nop_code(), KXCPU_NOT_PROVIDED);
}

TEST(KxcpuHppResults, NamesAndMeaningsFromTheOneList) {
    EXPECT_STREQ(kxcpu::name(Result::KXCPU_BAD_DEVICE), "KXCPU_BAD_DEVICE");
    EXPECT_STREQ(kxcpu::meaning(Result::KXCPU_OK), "success");
    EXPECT_EQ(static_cast<std::uint32_t>(Result::KXCPU_NO_RANGE), 0x04080003u);
    EXPECT_EQ(kxcpu::name(Result{0x0408000Bu}), nullptr);  // a code generator library's own
    EXPECT_EQ(kxcpu::meaning(Result{0x0408000Bu}), nullptr);
}

TEST(KxcpuHppText, Utf8AndUtf16MakeTheSameString) {
    const kxcpu::Text utf8("U3E0\\G10 \xC2\xB5");
    const kxcpu::Text utf16(u"U3E0\\G10 \u00B5");
    EXPECT_EQ(utf8.string(), utf16.string());
    EXPECT_EQ(kxcpu::Text(std::string("U3E0\\G10 \xC2\xB5")).string(),
              kxcpu::Text(std::u16string(u"U3E0\\G10 \u00B5")).string());
    EXPECT_EQ(utf16.string().to_utf8(), "U3E0\\G10 \xC2\xB5");
    EXPECT_EQ(kxcpu::Text(std::string_view("D1\0D2", 5)).string(), std::u16string_view(u"D1"));  // up to a NUL
    EXPECT_EQ(kxcpu::Text("").string().get(), nullptr);
}

TEST(KxcpuHppLoading, SaysWhatIsMissingAndWhy) {
    try {
        kxcpu::Plugin missing("/nonexistent/libKXCPU_PLC_VA.so");
        ADD_FAILURE() << "loaded a file that does not exist";
    } catch (const kxcpu::LoadError& error) {
        EXPECT_EQ(error.missing(), "");
        EXPECT_NE(std::string(error.what()).find("/nonexistent/libKXCPU_PLC_VA.so cannot be loaded: "),
                  std::string::npos)
            << error.what();
    }
    try {
        kxcpu::Plugin platform(KX_TEST_PLATFORM_LIBRARY);  // loads, but exports none of the plug-in's names
        ADD_FAILURE() << "bound the plug-in's exports in libkxplatform";
    } catch (const kxcpu::LoadError& error) {
        EXPECT_EQ(error.missing(), "CommunicationCPU");
        EXPECT_NE(std::string(error.what()).find("lacks the export CommunicationCPU"), std::string::npos)
            << error.what();
    }
}

// A Cpu moved from owns nothing; the object is deleted once, by the last
// owner, and the plug-in stays loaded for it after the Plugin is gone.
TEST(KxcpuHppCpu, MovesAndOutlivesThePlugin) {
    ASSERT_EQ(kx_registry_use_file(KX_TEST_REGISTRY), 0);
    kxcpu::Cpu kept = [] {
        kxcpu::Plugin plugin;
        kxcpu::Cpu first = plugin.create();
        kxcpu::Cpu second = std::move(first);
        EXPECT_EQ(first.get(), nullptr);
        kxcpu::Cpu third = plugin.create(kxcpu::Model::VP82);
        third = std::move(second);  // the VP82 object is deleted here
        return third;
    }();
    kept.make_check_table(nullptr, 0x201);
    EXPECT_EQ(kept.convert("D100").result, Result::KXCPU_OK);
}

}  // namespace
