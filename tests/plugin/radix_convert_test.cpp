#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>

#include "kxcpu_plc_va.h"

namespace {

struct RadixCase {
    const char* text;
    std::int32_t radix;
    std::uint32_t result;
    std::int32_t number;  // expected when result is 0
};

constexpr std::int32_t kUnwritten = -77;

const RadixCase kCases[] = {
    {"", 10, KXCPU_BAD_DEVICE, kUnwritten},
    {"", 16, KXCPU_BAD_DEVICE, kUnwritten},
    {"", 0, KXCPU_BAD_DEVICE, kUnwritten},
    {"12A", 10, KXCPU_BAD_NUMBER, kUnwritten},
    {"A12", 10, KXCPU_BAD_DEVICE, kUnwritten},
    {"12A", 16, KXCPU_OK, 298},
    {"1F", 8, KXCPU_OK, 1},      // passes the hex digit test, the conversion stops at F
    {"19", 8, KXCPU_OK, 1},
    {"A", 2, KXCPU_OK, 0},
    {"101", 2, KXCPU_OK, 5},
    {"zz", 36, KXCPU_BAD_DEVICE, kUnwritten},  // z is no hex digit
    {"ff", 36, KXCPU_OK, 15 * 36 + 15},
    {"-5", 10, KXCPU_BAD_DEVICE, kUnwritten},
    {"+5", 10, KXCPU_BAD_DEVICE, kUnwritten},
    {" 5", 10, KXCPU_BAD_DEVICE, kUnwritten},
    {"5 ", 10, KXCPU_BAD_NUMBER, kUnwritten},
    {"99999999999", 10, KXCPU_OK, INT32_MAX},
    {"2147483647", 10, KXCPU_OK, INT32_MAX},
    {"2147483648", 10, KXCPU_OK, INT32_MAX},
    {"FFFFFFFF", 16, KXCPU_OK, INT32_MAX},
    {"017", 0, KXCPU_OK, 15},   // radix 0: a leading 0 means octal
    {"08", 0, KXCPU_OK, 0},
    {"17", 0, KXCPU_OK, 17},
    {"0x1F", 16, KXCPU_BAD_NUMBER, kUnwritten},  // no prefix passes the digit test
    {"\xEF\xBC\x91", 10, KXCPU_BAD_DEVICE, kUnwritten},  // a full-width digit is no digit
    {"12", 1, KXCPU_BAD_DEVICE, kUnwritten},   // radices the conversion does not take
    {"12", 37, KXCPU_BAD_DEVICE, kUnwritten},
    {"12", -16, KXCPU_BAD_DEVICE, kUnwritten},
    {"1x", 37, KXCPU_BAD_NUMBER, kUnwritten},   // every unit is tested before the radix
    {"fffffff", INT32_MAX, KXCPU_BAD_DEVICE, kUnwritten},  // read in one pass: no overflow on the way
};

TEST(RadixConvert, FollowsTheDigitTestsAndTheConversionRules) {
    void* cpu = CommunicationCPU();
    ASSERT_NE(cpu, nullptr);
    for (const RadixCase& c : kCases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\" radix " + std::to_string(c.radix));
        const kx_wstr host = kx_wstr_from_utf8(c.text);
        const std::u16string before(kx_wstr_units(host), kx_wstr_length(host));
        std::int32_t number = kUnwritten;
        // The host hands over a reference of its own; the plug-in releases it.
        EXPECT_EQ(RadixConvert(cpu, kx_wstr_copy(host), c.radix, &number), c.result);
        EXPECT_EQ(number, c.number);
        // The host's string is intact (and still alive: a double release would
        // show here under AddressSanitizer).
        EXPECT_EQ(std::u16string(kx_wstr_units(host), kx_wstr_length(host)), before);
        kx_wstr_release(host);
    }
    DeleteCPU(cpu);
}

// Without a place for the number the result still tells whether the text is one.
TEST(RadixConvert, ANullNumberOnlyChecksTheText) {
    void* cpu = CommunicationCPU();
    EXPECT_EQ(RadixConvert(cpu, kx_wstr_from_utf8("12"), 10, nullptr), KXCPU_OK);
    EXPECT_EQ(RadixConvert(cpu, kx_wstr_from_utf8("1x"), 10, nullptr), KXCPU_BAD_NUMBER);
    EXPECT_EQ(RadixConvert(cpu, kx_wstr_from_utf8(""), 10, nullptr), KXCPU_BAD_DEVICE);
    DeleteCPU(cpu);
}

// The whole string is read: a NUL inside it is a character that is no digit.
TEST(RadixConvert, ANulInTheTextIsNoDigit) {
    void* cpu = CommunicationCPU();
    const struct {
        std::u16string_view text;
        std::uint32_t result;
    } cases[] = {{std::u16string_view(u"12\0" u"3", 4), KXCPU_BAD_NUMBER},
                 {std::u16string_view(u"12\0", 3), KXCPU_BAD_NUMBER},
                 {std::u16string_view(u"\0" u"12", 3), KXCPU_BAD_DEVICE}};
    for (const auto& c : cases) {
        std::int32_t number = kUnwritten;
        EXPECT_EQ(RadixConvert(cpu, kx_wstr_from_utf16(c.text.data(), c.text.size()), 10, &number),
                  c.result);
        EXPECT_EQ(number, kUnwritten);
    }
    DeleteCPU(cpu);
}

TEST(RadixConvert, SeriesObjectsInheritIt) {
    void* cpu = CommunicationCPUVA();
    ASSERT_NE(cpu, nullptr);
    std::int32_t number = 0;
    EXPECT_EQ(RadixConvert(cpu, kx_wstr_from_utf8("7FFF"), 16, &number), KXCPU_OK);
    EXPECT_EQ(number, 0x7FFF);
    DeleteCPU(cpu);
}

}  // namespace
