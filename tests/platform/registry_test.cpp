#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kxplatform.h"
#include "deep_key.hpp"
#include "kxplatform.hpp"
#include "support/temp_dir.hpp"

namespace {

constexpr std::uint32_t kSizeQuery = 0xFFFFFFFF;  // query with a null buffer
constexpr std::uint32_t kTypeDword = 4;

// Macros rather than constants, because the cases build their texts by joining adjacent string
// literals, which works only with literals.
#define KEY_LINE "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tool]\n"
#define HEADER "Windows Registry Editor Version 5.00\n\n"

// The two results start at -1, meaning that the call was not made. A failed open therefore leaves
// query at -1, and the table writes the same value in those rows.
struct Answer {
    long open = -1;
    long query = -1;
    std::uint32_t type = 0;
    std::uint32_t bytes = 0;
    std::u16string data;  // the returned bytes, seen as UTF-16 units
};

// Opens HKLM\key, queries name with a buffer of buffer_bytes, closes.
Answer ask(const char16_t* key, const char16_t* name, std::uint32_t buffer_bytes) {
    Answer answer;
    kx_reg_key handle = nullptr;
    answer.open = kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, key, &handle);
    if (answer.open != KX_REG_OK) return answer;
    // Takes over the handle, so the key is closed on return whatever the query answers.
    const kx::RegKey owned(handle);

    // Larger than the 256 bytes that the cases offer at most. The fill is not zero, so a
    // terminating NUL that the query fails to write shows up as a difference in the data.
    std::array<unsigned char, 600> buffer;
    buffer.fill(0xAB);
    // Goes in as the room in the buffer and comes out as the size of the value: with 7 bytes
    // offered for "abc" the query fails and this becomes 8.
    answer.bytes = buffer_bytes == kSizeQuery ? 0 : buffer_bytes;
    answer.query = kx_reg_query_value(handle, name, &answer.type, buffer_bytes == kSizeQuery ? nullptr : buffer.data(),
                                      &answer.bytes);
    // Copies only after a query that filled the buffer. The size is in bytes and the data in
    // 2-byte units, so 8 bytes give 4 units, the NUL among them.
    if (answer.query == KX_REG_OK && buffer_bytes != kSizeQuery) {
        answer.data.resize(answer.bytes / 2);
        std::memcpy(answer.data.data(), buffer.data(), answer.data.size() * 2);
    }
    return answer;
}

// One row of the table: the text to load, what to ask for and what must come back. The bytes field
// is the size after the query, which for a missing value is still the 256 that went in. The data
// field is only a view, so it must point at something that lives as long as the table, such as a
// literal or a constant at file level.
struct QueryCase {
    const char* what;
    std::string text;
    const char16_t* key;
    const char16_t* name;
    std::uint32_t buffer_bytes;
    long open;
    long query;
    std::uint32_t bytes;
    std::u16string_view data;  // expected when the query reads data
    std::uint32_t type = KX_REG_SZ;
};

// These strings stand above the table because the table's initializer reads them, and objects in
// one source file are initialized from top to bottom.
const std::string kTool = HEADER KEY_LINE "\"Path\"=\"abc\"\n";
// Both sides of the 256-byte limit: 127 characters and the NUL are 128 units or 256 bytes, which
// just fits, while 128 characters and the NUL need 258.
const std::string k127 = HEADER KEY_LINE "\"Long\"=\"" + std::string(127, 'x') + "\"\n";
const std::string k128 = HEADER KEY_LINE "\"Long\"=\"" + std::string(128, 'x') + "\"\n";
// The NUL is appended as a character of its own because the size of a string value counts it and
// the comparison covers it.
const std::u16string k127Units = std::u16string(127, u'x').append(1, u'\0');

const QueryCase kQueryCases[] = {
    {"string with its NUL counted", kTool, u"SOFTWARE\\Acme\\Tool", u"Path", 256, 0, 0, 8, {u"abc\0", 4}},
    {"exact fit", kTool, u"SOFTWARE\\Acme\\Tool", u"Path", 8, 0, 0, 8, {u"abc\0", 4}},
    {"one byte short", kTool, u"SOFTWARE\\Acme\\Tool", u"Path", 7, 0, 234, 8, {}},
    {"zero-size buffer", kTool, u"SOFTWARE\\Acme\\Tool", u"Path", 0, 0, 234, 8, {}},
    {"size query", kTool, u"SOFTWARE\\Acme\\Tool", u"Path", kSizeQuery, 0, 0, 8, {}},
    {"127 characters fill 256 bytes", k127, u"SOFTWARE\\Acme\\Tool", u"Long", 256, 0, 0, 256,
     k127Units},
    {"128 characters exceed 256 bytes", k128, u"SOFTWARE\\Acme\\Tool", u"Long", 256, 0, 234, 258, {}},
    {"128 characters, size query", k128, u"SOFTWARE\\Acme\\Tool", u"Long", kSizeQuery, 0, 0, 258, {}},
    {"empty string is its NUL", HEADER KEY_LINE "\"E\"=\"\"\n", u"SOFTWARE\\Acme\\Tool", u"E", 256, 0, 0, 2,
     {u"\0", 1}},
    {"missing key", kTool, u"SOFTWARE\\Acme\\Other", u"Path", 256, 2, -1, 0, {}},
    {"missing value", kTool, u"SOFTWARE\\Acme\\Tool", u"Nope", 256, 0, 2, 256, {}},
    {"key in another case", kTool, u"software\\ACME\\tOOL", u"Path", 256, 0, 0, 8, {u"abc\0", 4}},
    {"value name in another case", kTool, u"SOFTWARE\\Acme\\Tool", u"pATH", 256, 0, 0, 8, {u"abc\0", 4}},
    {"empty path components", kTool, u"SOFTWARE\\\\Acme\\Tool\\", u"Path", 256, 0, 0, 8, {u"abc\0", 4}},
    {"a leading backslash is a bad path", kTool, u"\\SOFTWARE\\Acme\\Tool", u"Path", 256, KX_REG_BAD_PATHNAME,
     -1, 0, {}},
    {"keys above a section exist", kTool, u"SOFTWARE\\Acme", u"Path", 256, 0, 2, 256, {}},
    {"HKLM abbreviation", "[HKLM\\SOFTWARE\\Acme\\Tool]\n\"Path\"=\"abc\"\n", u"SOFTWARE\\Acme\\Tool", u"Path", 256,
     0, 0, 8, {u"abc\0", 4}},
    {"REGEDIT4 header", "REGEDIT4\n\n" KEY_LINE "\"Path\"=\"abc\"\n", u"SOFTWARE\\Acme\\Tool", u"Path", 256, 0, 0,
     8, {u"abc\0", 4}},
    {"no header line", KEY_LINE "\"Path\"=\"abc\"\n", u"SOFTWARE\\Acme\\Tool", u"Path", 256, 0, 0, 8,
     {u"abc\0", 4}},
    {"escapes", HEADER KEY_LINE R"("P"="C:\\Quillon\\ \"q\"")" "\n", u"SOFTWARE\\Acme\\Tool", u"P", 256, 0, 0, 32,
     {u"C:\\Quillon\\ \"q\"\0", 16}},
    {"other backslashes kept", HEADER KEY_LINE R"("P"="C:\dir\n")" "\n", u"SOFTWARE\\Acme\\Tool", u"P", 256, 0, 0,
     18, {u"C:\\dir\\n\0", 9}},
    {"default value by empty name", HEADER KEY_LINE "@=\"dflt\"\n", u"SOFTWARE\\Acme\\Tool", u"", 256, 0, 0, 10,
     {u"dflt\0", 5}},
    {"default value by null name", HEADER KEY_LINE "@ = \"dflt\"\n", u"SOFTWARE\\Acme\\Tool", nullptr, 256, 0, 0,
     10, {u"dflt\0", 5}},
    {"embedded NUL through hex(1)", HEADER KEY_LINE "\"Z\"=hex(1):61,00,00,00,62,00,00,00\n",
     u"SOFTWARE\\Acme\\Tool", u"Z", 256, 0, 0, 8, {u"a\0b\0", 4}},
    {"hex continued on the next line", HEADER KEY_LINE "\"Z\"=hex(1):61,00,\\\n  62,00,00,00\n",
     u"SOFTWARE\\Acme\\Tool", u"Z", 256, 0, 0, 6, {u"ab\0", 3}},
    {"dword", HEADER KEY_LINE "\"N\"=dword:0000002a\n", u"SOFTWARE\\Acme\\Tool", u"N", 256, 0, 0, 4,
     {u"\x002a\0", 2}, kTypeDword},
    {"UTF-8 to UTF-16 with a 4-byte sequence", HEADER KEY_LINE "\"U\"=\"\xC3\xA4\xF0\x9F\x98\x80\"\n",
     u"SOFTWARE\\Acme\\Tool", u"U", 256, 0, 0, 8, {u"\u00E4\U0001F600\0", 4}},
    {"non-ASCII key compared exactly", HEADER "[HKLM\\SOFTWARE\\\xC3\x84]\n\"V\"=\"1\"\n", u"software\\\u00C4",
     u"V", 256, 0, 0, 4, {u"1\0", 2}},
    {"non-ASCII letters fold too", HEADER "[HKLM\\SOFTWARE\\\xC3\x84\xD0\x96]\n\"\xC3\x89\"=\"1\"\n",
     u"SOFTWARE\\\u00E4\u0436", u"\u00E9", 256, 0, 0, 4, {u"1\0", 2}},
    {"other units are compared exactly", HEADER "[HKLM\\SOFTWARE\\\xE2\x84\xAA]\n\"V\"=\"1\"\n",
     u"SOFTWARE\\k", u"V", 256, 2, -1, 0, {}},
    {"only letters fold: the multiplication sign is not the division sign",
     HEADER KEY_LINE "\"\xC3\x97\"=\"1\"\n", u"SOFTWARE\\Acme\\Tool", u"\u00F7", 256, 0, 2, 256, {}},
    {"CRLF line ends", "Windows Registry Editor Version 5.00\r\n\r\n[HKLM\\SOFTWARE\\Acme\\Tool]\r\n\"Path\"=\"abc\"\r\n",
     u"SOFTWARE\\Acme\\Tool", u"Path", 256, 0, 0, 8, {u"abc\0", 4}},
    {"UTF-8 byte order mark", "\xEF\xBB\xBF" HEADER KEY_LINE "\"Path\"=\"abc\"\n", u"SOFTWARE\\Acme\\Tool", u"Path",
     256, 0, 0, 8, {u"abc\0", 4}},
    {"comments", HEADER "; [HKLM\\SOFTWARE\\Acme\\Tool]\n" KEY_LINE "; \"Path\"=\"no\"\n\"Path\"=\"abc\"\n",
     u"SOFTWARE\\Acme\\Tool", u"Path", 256, 0, 0, 8, {u"abc\0", 4}},
    {"later line wins, in any case", HEADER KEY_LINE "\"Path\"=\"old\"\n\"PATH\"=\"abc\"\n", u"SOFTWARE\\Acme\\Tool",
     u"path", 256, 0, 0, 8, {u"abc\0", 4}},
    {"sections merge", HEADER KEY_LINE "\"Path\"=\"abc\"\n[HKLM\\Other]\n" KEY_LINE "\"More\"=\"m\"\n",
     u"SOFTWARE\\Acme\\Tool", u"Path", 256, 0, 0, 8, {u"abc\0", 4}},
    {"malformed lines skipped", HEADER KEY_LINE
     "\"Broken=\n"
     "Path\"=\"x\"\n"
     "\"Path\"\n"
     "\"Path\"=\n"
     "\"Path\"=wrong\n"
     "\"Path\"=\"trailing\" junk\n"
     "\"Path\"=dword:123456789\n"
     "\"Path\"=hex:zz\n"
     "\"Path\"=hex:01,\n"
     "\"Path\"=hex(1:00\n"
     "\"Path\"=-\n"
     "=\"x\"\n"
     "\"Path\"=\"abc\"\n",
     u"SOFTWARE\\Acme\\Tool", u"Path", 256, 0, 0, 8, {u"abc\0", 4}},
    {"values after a malformed section go nowhere", kTool + "[HKLM\\SOFTWARE\\Acme\\Tool\n\"Path\"=\"stray\"\n",
     u"SOFTWARE\\Acme\\Tool", u"Path", 256, 0, 0, 8, {u"abc\0", 4}},
    {"other roots are not HKLM", HEADER "[HKEY_CURRENT_USER\\SOFTWARE\\Acme\\Tool]\n\"Path\"=\"cu\"\n",
     u"SOFTWARE\\Acme\\Tool", u"Path", 256, 2, -1, 0, {}},
    {"a deletion section is skipped", HEADER "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tool]\n\"Path\"=\"abc\"\n",
     u"SOFTWARE\\Acme\\Tool", u"Path", 256, 2, -1, 0, {}},
    {"cut off inside a string", HEADER KEY_LINE "\"Path\"=\"ab", u"SOFTWARE\\Acme\\Tool", u"Path", 256, 0, 2, 256,
     {}},
    {"cut off inside an escape", HEADER KEY_LINE "\"Path\"=\"ab\\", u"SOFTWARE\\Acme\\Tool", u"Path", 256, 0, 2,
     256, {}},
    {"cut off in a continued hex value", HEADER KEY_LINE "\"Z\"=hex(1):61,00,\\", u"SOFTWARE\\Acme\\Tool", u"Z",
     256, 0, 2, 256, {}},
    {"cut off in a section line", HEADER KEY_LINE "\"Path\"=\"abc\"\n[HKLM\\SOFTW", u"SOFTWARE\\Acme\\Tool", u"Path",
     256, 0, 0, 8, {u"abc\0", 4}},
    {"last line without a line break", kTool.substr(0, kTool.size() - 1), u"SOFTWARE\\Acme\\Tool", u"Path", 256, 0,
     0, 8, {u"abc\0", 4}},
    {"empty text", "", u"SOFTWARE", u"Path", 256, 2, -1, 0, {}},
};

TEST(RegistryQuery, Cases) {
    for (const auto& c : kQueryCases) {
        SCOPED_TRACE(c.what);
        // Replaces the store left by the row before, so the rows do not depend on one another or
        // on their order.
        ASSERT_EQ(kx_registry_use_text(c.text.c_str()), 0);
        const Answer a = ask(c.key, c.name, c.buffer_bytes);
        EXPECT_EQ(a.open, c.open);
        // Without an open key no query was made, and the remaining fields have nothing to be
        // compared with.
        if (c.open != KX_REG_OK) continue;
        EXPECT_EQ(a.query, c.query);
        // Checked for failed queries too: a short buffer must report the size it would need, and a
        // missing value must leave the size alone.
        EXPECT_EQ(a.bytes, c.bytes);
        // The type has to be reported even when the data did not fit, so that a caller can choose
        // its next buffer by type and size.
        if (c.query == KX_REG_OK || c.query == KX_REG_MORE_DATA) {
            EXPECT_EQ(a.type, c.type);
        }
        // A size query passes no buffer, so its data stays empty although the query succeeds.
        if (c.query == KX_REG_OK && c.buffer_bytes != kSizeQuery) {
            EXPECT_EQ(a.data, c.data);
        }
    }
}

// Queries the root handle directly, then through an open with an empty and with a null key name;
// all three must reach the values of the root's own section.
TEST(RegistryQuery, RootStandsForItsSectionAndAlwaysExists) {
    ASSERT_EQ(kx_registry_use_text("[HKEY_LOCAL_MACHINE]\n\"Top\"=\"t\"\n"), 0);
    std::uint32_t bytes = 0;
    EXPECT_EQ(kx_reg_query_value(KX_HKEY_LOCAL_MACHINE, u"Top", nullptr, nullptr, &bytes), KX_REG_OK);
    // One letter and its NUL, 2 bytes each.
    EXPECT_EQ(bytes, 4u);
    EXPECT_EQ(ask(u"", u"Top", 256).query, KX_REG_OK);
    EXPECT_EQ(ask(nullptr, u"Top", 256).query, KX_REG_OK);

    ASSERT_EQ(kx_registry_use_text(""), 0);
    // Not found, rather than the -1 of a query that was never made, shows that the root could
    // still be opened in an empty store.
    EXPECT_EQ(ask(nullptr, u"Top", 256).query, KX_REG_NOT_FOUND);
}

TEST(RegistryKeys, OpenBelowAnOpenKeyAndBadHandles) {
    ASSERT_EQ(kx_registry_use_text(KEY_LINE "\"Path\"=\"abc\"\n"), 0);
    kx_reg_key software = nullptr;
    ASSERT_EQ(kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, u"software", &software), KX_REG_OK);
    kx_reg_key tool = nullptr;
    ASSERT_EQ(kx_reg_open_key(software, u"ACME\\Tool", &tool), KX_REG_OK);
    // Starts out as some non-null value, so the check two lines down proves that a failed open
    // sets the handle to null.
    kx_reg_key missing = reinterpret_cast<kx_reg_key>(&software);
    // Names are resolved from the open key, not from the root or by search: Tool lies below Acme,
    // so it is not found directly below SOFTWARE.
    EXPECT_EQ(kx_reg_open_key(software, u"Tool", &missing), KX_REG_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);

    std::uint32_t bytes = 0;
    EXPECT_EQ(kx_reg_query_value(tool, u"Path", nullptr, nullptr, &bytes), KX_REG_OK);
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(kx_reg_query_value(tool, u"Path", nullptr, nullptr, nullptr), KX_REG_OK);  // exists
    char16_t buffer[8];
    // A buffer without a size is refused, since the call could not know how much it may write.
    // Without a buffer, a null size is accepted and only asks whether the value exists.
    EXPECT_EQ(kx_reg_query_value(tool, u"Path", nullptr, buffer, nullptr), KX_REG_INVALID_PARAMETER);
    EXPECT_EQ(kx_reg_open_key(tool, nullptr, nullptr), KX_REG_INVALID_PARAMETER);

    // Closing the parent ends only that handle. Closing, querying and opening through it must fail
    // from here on, while tool, which was opened through it, stays open until it is closed at the
    // end.
    EXPECT_EQ(kx_reg_close_key(software), KX_REG_OK);
    EXPECT_EQ(kx_reg_close_key(software), KX_REG_INVALID_HANDLE);
    EXPECT_EQ(kx_reg_query_value(software, u"Path", nullptr, nullptr, &bytes), KX_REG_INVALID_HANDLE);
    EXPECT_EQ(kx_reg_open_key(software, u"Acme", &missing), KX_REG_INVALID_HANDLE);
    EXPECT_EQ(kx_reg_close_key(nullptr), KX_REG_INVALID_HANDLE);
    // The root is a fixed handle that no open call returned, yet closing it is accepted.
    EXPECT_EQ(kx_reg_close_key(KX_HKEY_LOCAL_MACHINE), KX_REG_OK);
    EXPECT_EQ(kx_reg_close_key(tool), KX_REG_OK);
}

// A key that is open belongs to the store it was opened in. The host may select another store at
// any time, and the old one has to stay readable until its keys are closed.
TEST(RegistryKeys, OpenKeyKeepsItsStoreWhenTheHostSwitches) {
    ASSERT_EQ(kx_registry_use_text(KEY_LINE "\"Path\"=\"first\"\n"), 0);
    kx_reg_key first = nullptr;
    ASSERT_EQ(kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, u"SOFTWARE\\Acme\\Tool", &first), KX_REG_OK);
    const kx::RegKey owned(first);

    // The new store has a Path in Acme but no Tool key at all, so an answer from the wrong store
    // cannot pass for the right one.
    ASSERT_EQ(kx_registry_use_text("[HKLM\\SOFTWARE\\Acme]\n\"Path\"=\"second\"\n"), 0);
    char16_t buffer[16];
    std::uint32_t bytes = sizeof buffer;
    ASSERT_EQ(kx_reg_query_value(first, u"Path", nullptr, buffer, &bytes), KX_REG_OK);
    // Built from the pointer alone, this view ends at the NUL that the query stored behind the
    // text.
    EXPECT_EQ(std::u16string_view(buffer), u"first");
    kx_reg_key below = nullptr;
    // A null name opens the same key once more. It succeeds only in the first store, because the
    // second has no such key.
    ASSERT_EQ(kx_reg_open_key(first, nullptr, &below), KX_REG_OK);  // still in the first store
    EXPECT_EQ(kx_reg_close_key(below), KX_REG_OK);

    // New opens from the root go to the second store: Tool is gone, and Acme answers "second", 6
    // letters and a NUL.
    EXPECT_EQ(ask(u"SOFTWARE\\Acme\\Tool", u"Path", 256).open, KX_REG_NOT_FOUND);
    EXPECT_EQ(ask(u"SOFTWARE\\Acme", u"Path", 256).data, std::u16string_view(u"second\0", 7));
}

// Each reader opens, queries and closes in a loop while the main thread swaps two stores that
// differ only in the value. A switch may fall between a reader's open and its query, but the key
// stays with its store, so the answer must be one value or the other in full, never an error or a
// mixture.
TEST(RegistryKeys, ConcurrentReadersWhileTheHostSwitches) {
    const char* stores[] = {KEY_LINE "\"Path\"=\"one\"\n", KEY_LINE "\"Path\"=\"two\"\n"};
    ASSERT_EQ(kx_registry_use_text(stores[0]), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const Answer a = ask(u"SOFTWARE\\Acme\\Tool", u"Path", 256);
                const std::u16string_view one(u"one\0", 4), two(u"two\0", 4);
                // Failures are only counted here and checked once, after the threads have been
                // joined.
                if (a.query != KX_REG_OK || (a.data != one && a.data != two)) ++wrong;
            }
        });
    }
    // Alternates between the two texts, 150 switches to each.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(kx_registry_use_text(stores[i % 2]), 0);
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// What a skipped line must report. The reason is searched for this part, so the wording around it
// is free to change.
struct Skipped {
    std::uint32_t line;
    std::string reason_part;
};

// The skipped lines of the store in use, through a buffer one entry short of
// them all, so that the count and the cut are checked too.
std::vector<kx_reg_skipped_line> skipped_lines() {
    // With no buffer and no capacity the call only counts.
    const std::size_t count = kx_registry_skipped_lines(nullptr, 0);
    // One entry more than the capacity passed in the next call. It keeps its null reason unless
    // the library writes too far, and it is dropped before the list is returned.
    std::vector<kx_reg_skipped_line> lines(count + 1, kx_reg_skipped_line{0, nullptr});
    // An EXPECT, because the fatal ASSERT macros can be used only in functions that return void.
    EXPECT_EQ(kx_registry_skipped_lines(lines.data(), count), count);
    EXPECT_EQ(lines[count].reason, nullptr);  // nothing written past capacity
    lines.pop_back();
    return lines;
}

TEST(RegistrySkippedLines, EachWithItsLineAndReason) {
    const std::string text = HEADER
        "\"InstallPath\"=\"before any section\"\n"  // 3
        "junk\n"                                    // 4
        KEY_LINE                                   // 5
        "\"Broken=\n"                               // 6
        "\"Path\"\n"                                // 7
        "\"Path\"=\"trailing\" junk\n"              // 8
        "\"Path\"=dword:123456789\n"                // 9
        "\"Path\"=hex:zz\n"                         // 10
        "\"Path\"=hex:01,\n"                        // 11
        "\"Path\"=-\n"                              // 12
        "\"Path\"=wrong\n"                          // 13
        "\"Path\"=\"abc\"\n"                         // 14: read
        "; a comment\n"                            // 15
        "REGEDIT4\n"                               // 16: a header below a section
        "[HKEY_CURRENT_USER\\SOFTWARE]\n"           // 17
        "\"Ignored\"=\"with its section\"\n"          // 18: not reported on its own
        "[-HKLM\\SOFTWARE\\Acme]\n"                 // 19
        "[HKLM\\SOFTWARE\n"                          // 20
        KEY_LINE                                   // 21
        "\"Z\"=hex:01,\\\n"                          // 22: cut off in a continued value
        ;
    ASSERT_EQ(kx_registry_use_text(text.c_str()), 0);
    const Skipped expected[] = {
        {3, "above the first section"}, {4, "neither a section"}, {6, "name without its closing quote"},
        {7, "no = after the value name"}, {8, "text after the closing quote"}, {9, "dword"},
        {10, "hex byte"}, {11, "comma after the last hex byte"}, {12, "value deletion"},
        {13, "not a \"string\""}, {16, "neither a section"}, {17, "another root"}, {19, "key deletion"},
        {20, "without its closing ]"}, {22, "the file ends inside a hex value"},
    };
    const std::vector<kx_reg_skipped_line> lines = skipped_lines();
    // Stops the test on a wrong count, because the loop uses one index for both lists.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].line, expected[i].line) << i;
        EXPECT_NE(std::string(lines[i].reason).find(expected[i].reason_part), std::string::npos)
            << lines[i].line << ": " << lines[i].reason;
    }
    EXPECT_EQ(ask(u"SOFTWARE\\Acme\\Tool", u"Path", 256).data, std::u16string_view(u"abc\0", 4));

    // A clean file skips nothing; a file of nothing but junk keeps the first
    // lines and counts them all.
    ASSERT_EQ(kx_registry_use_text(kTool.c_str()), 0);
    EXPECT_EQ(kx_registry_skipped_lines(nullptr, 0), 0u);
    std::string junk;
    // Five lines more than the store keeps, so that the count and the kept entries differ.
    for (int i = 0; i < KX_REGISTRY_SKIPPED_LINES_KEPT + 5; ++i) junk += "junk\n";
    ASSERT_EQ(kx_registry_use_text(junk.c_str()), 0);
    std::vector<kx_reg_skipped_line> all(KX_REGISTRY_SKIPPED_LINES_KEPT + 5, kx_reg_skipped_line{0, nullptr});
    // The result is the number of skipped lines, not the number of entries written, so it includes
    // the five that were not kept.
    EXPECT_EQ(kx_registry_skipped_lines(all.data(), all.size()), all.size());
    // Every line is junk, so entry i describes line i + 1 and the last one kept carries the limit
    // itself as its line number. The entry after it is still untouched.
    EXPECT_EQ(all[KX_REGISTRY_SKIPPED_LINES_KEPT - 1].line, std::uint32_t{KX_REGISTRY_SKIPPED_LINES_KEPT});
    EXPECT_EQ(all[KX_REGISTRY_SKIPPED_LINES_KEPT].reason, nullptr);
}

// The file and its kxcpu.reg.d/ fragments: read after it in the byte order
// of their names, a later value replacing an earlier one; each value and each
// skipped line names its file; what is not a .reg file is passed over.
TEST(RegistryFragments, ReadAfterTheFileInNameOrder) {
    const kx::test::TempDir dir;
    const std::string file = dir.write("kxcpu.reg", HEADER KEY_LINE "\"A\"=\"file\"\n\"B\"=\"file\"\n\"C\"=\"file\"\n");
    std::filesystem::create_directory(dir.path() / "kxcpu.reg.d");
    const std::string b = dir.write("kxcpu.reg.d/b.reg", HEADER KEY_LINE "\"B\"=\"b\"\n\"C\"=\"b\"\njunk\n");
    const std::string a = dir.write("kxcpu.reg.d/a.reg", HEADER KEY_LINE "\"B\"=\"a\"\n");
    const std::string upper = dir.write("kxcpu.reg.d/Z.reg", HEADER KEY_LINE "\"C\"=\"Z\"\n");  // 'Z' < 'a' < 'b'
    dir.write("kxcpu.reg.d/c.reg.off", HEADER KEY_LINE "\"A\"=\"off\"\n");
    std::filesystem::create_directory(dir.path() / "kxcpu.reg.d/d.reg");
    ASSERT_EQ(kx_registry_use_file(file.c_str()), 0);

    const struct {
        const char16_t* name;
        std::u16string_view value;
        std::string file;
    } expected[] = {{u"A", std::u16string_view(u"file", 5), file},
                    {u"B", std::u16string_view(u"b", 2), b},
                    {u"C", std::u16string_view(u"b", 2), b}};
    kx_reg_key key = nullptr;
    ASSERT_EQ(kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, u"SOFTWARE\\Acme\\Tool", &key), KX_REG_OK);
    const kx::RegKey owned(key);
    for (const auto& e : expected) {
        EXPECT_EQ(ask(u"SOFTWARE\\Acme\\Tool", e.name, 256).data, e.value);
        const char* from = kx_reg_value_file(key, e.name);
        ASSERT_NE(from, nullptr);
        EXPECT_EQ(std::filesystem::path(from), std::filesystem::path(e.file));
    }
    EXPECT_EQ(kx_reg_value_file(key, u"missing"), nullptr);

    const std::vector<kx_reg_skipped_line> lines = skipped_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, 6u);
    EXPECT_EQ(std::filesystem::path(kx_registry_skipped_line_file(0)), std::filesystem::path(b));
    EXPECT_EQ(lines[1].line, 0u);  // the folder named d.reg
    EXPECT_NE(std::string(kx_registry_skipped_line_file(1)).find("d.reg"), std::string::npos);
    EXPECT_EQ(kx_registry_skipped_line_file(2), nullptr);
    (void)a;
    (void)upper;
}

// The bytes of a file saved as UTF-16LE with its byte order mark.
std::string utf16le_file(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        // Low byte first: the unit 0x00E4 becomes E4 and then 00. Units are written one by one, so
        // a surrogate pair simply becomes four bytes.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST(RegistryFile, UseFile) {
    using namespace std::string_literals;
    const kx::test::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        long open;
        std::u16string_view data;
    };
    // The row with the NUL byte needs the s suffix, which gives the string its full length; made
    // from a plain literal, it would end at the NUL. Such a value can be tested only through a
    // file, because text passed as a C string ends there too. The empty file is accepted as a
    // registry without keys, so selecting it succeeds and only the open answers 2.
    const Case cases[] = {
        {"BOM and CRLF", "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n[HKLM\\SOFTWARE\\Acme\\Tool]\r\n"
                         "\"Path\"=\"abc\"\r\n",
         0, {u"abc\0", 4}},
        {"UTF-16LE with its byte order mark",
         utf16le_file(u"[HKLM\\SOFTWARE\\Acme\\Tool]\r\n\"Path\"=\"\u00E4\"\r\n"), 0, {u"\u00E4\0", 2}},
        {"a NUL byte in a line", KEY_LINE "\"Path\"=\"a\0c\"\n"s, 0, {u"a\0c\0", 4}},
        {"empty file", "", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes to the same name, so the path stays the same and only the content
        // decides the answer.
        const std::string path = dir.write("case.reg", c.bytes);
        ASSERT_EQ(kx_registry_use_file(path.c_str()), 0);
        // The source is reported just as the path was passed in.
        EXPECT_STREQ(kx_registry_source(), path.c_str());
        const Answer a = ask(u"SOFTWARE\\Acme\\Tool", u"Path", 256);
        EXPECT_EQ(a.open, c.open);
        if (c.open == KX_REG_OK) {
            EXPECT_EQ(a.data, c.data);
        }
    }
}

// A refused selection must leave everything as it was: each call below fails with -1, and the
// store and its source are then checked once more.
TEST(RegistryFile, UnreadableFileKeepsTheStoreInUse) {
    const kx::test::TempDir dir;
    ASSERT_EQ(kx_registry_use_text(KEY_LINE "\"Path\"=\"abc\"\n"), 0);
    const char* source_before = kx_registry_source();
    // A store made from text has an empty source, not a null one.
    EXPECT_STREQ(source_before, "");

    EXPECT_EQ(kx_registry_use_file((dir.path() / "missing.reg").string().c_str()), -1);
    EXPECT_EQ(kx_registry_use_file(dir.path().string().c_str()), -1);  // a directory
    // One byte over the limit. The content is a single comment line, so the size alone is the
    // reason to refuse it.
    const std::string large = dir.write("large.reg", std::string(KX_REGISTRY_FILE_MAX_BYTES + 1, ';'));
    EXPECT_EQ(kx_registry_use_file(large.c_str()), -1);
    EXPECT_EQ(kx_registry_use_file(""), -1);
    EXPECT_EQ(kx_registry_use_file(nullptr), -1);
    EXPECT_EQ(kx_registry_use_text(nullptr), -1);

    // Compares the pointers, not the text: the failed calls must not even have replaced the source
    // string.
    EXPECT_EQ(kx_registry_source(), source_before);
    EXPECT_EQ(ask(u"SOFTWARE\\Acme\\Tool", u"Path", 256).query, KX_REG_OK);
}

// A key 64,000 levels deep (a section line of 128 KB) is read, found and
// opened step by step in time linear in its depth: a store of every prefix
// of the path took minutes for it. The bound leaves a slow machine, a
// sanitizer or an emulator a hundredfold margin.
TEST(RegistryFile, DeepKeyTakesTimeLinearInItsDepth) {
    const kx::test::TempDir dir;
    const std::string path = dir.write("deep.reg", kx::test::deep_key_registry());
    // Started after the file has been written, so the limit covers reading, looking up and opening
    // but not the test's own output.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(kx_registry_use_file(path.c_str()), 0);

    // The file spells the components with a small k and this path with a capital K, so the lookup
    // has to ignore case at each of the 64,000 levels.
    const std::u16string deep = kx::test::deep_key_path();
    EXPECT_EQ(ask(deep.c_str(), u"Deep", 256).data, std::u16string_view(u"yes\0", 4));
    kx_reg_key half = nullptr;
    // Opens halfway down, then goes on from there: 32,000 and 32,000 levels reach the deepest key,
    // while 32,001 go one below it and must not be found.
    ASSERT_EQ(kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, kx::test::deep_key_path(32000).c_str(), &half), KX_REG_OK);
    const kx::RegKey owned(half);
    kx_reg_key below = nullptr;
    ASSERT_EQ(kx_reg_open_key(half, kx::test::deep_key_path(32000).c_str(), &below), KX_REG_OK);
    EXPECT_EQ(kx_reg_close_key(below), KX_REG_OK);
    EXPECT_EQ(kx_reg_open_key(half, kx::test::deep_key_path(32001).c_str(), &below), KX_REG_NOT_FOUND);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
