// Reading designations: lines across buffer boundaries, the per-line errors,
// arguments with a prefix, and the forms in which input is shown again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/designation_input.hpp"
#include "text/display_text.hpp"
#include "exit_status.hpp"
#include "input/line_reader.hpp"
#include "support/temp_dir.hpp"
#include "system/system.hpp"

namespace kxcli {
namespace {

// A file descriptor that reads the given bytes.
class MemoryFile {
public:
    // The initialisers run in the order the members are declared: the directory first, then the
    // file written into it, then the descriptor opened on that file.
    explicit MemoryFile(const std::string& contents)
        : path_(directory_.write("input", contents)), fd_(system::open_for_reading(path_)) {
        // A fatal ASSERT cannot be used in a constructor, so a failed open is recorded and the
        // test runs on with a negative descriptor.
        EXPECT_GE(fd_, 0);
    }
    // The body runs before the members are destroyed, so the descriptor is closed while its
    // directory still exists.
    ~MemoryFile() { system::close_file(fd_); }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    // Must stay ahead of path_ and fd_, whose initialisers depend on it.
    kx::test::TempDir directory_;
    std::string path_;
    int fd_;
};

// Owns a copy of the text, so lines can be collected and whole vectors compared with one
// EXPECT_EQ.
struct ReadLine {
    std::string text;
    bool too_long;
    bool operator==(const ReadLine&) const = default;
};

// ASCII text as UTF-16 with a byte order mark.
std::string utf16(const std::string& ascii, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        bytes += big_endian ? '\0' : c;
        bytes += big_endian ? c : '\0';
    }
    return bytes;
}

// Reads everything through one LineReader. The file is declared before the reader and so outlives
// it.
std::vector<ReadLine> read_lines(const std::string& contents, std::size_t buffer_bytes) {
    const MemoryFile file(contents);
    LineReader reader(file.fd(), "test", buffer_bytes);
    std::vector<ReadLine> lines;
    Line line;
    while (reader.next(line)) {
        // Checked before the push, so the first line must be number 1. An over-long line arrives
        // as one entry and uses up one number, its skipped rest none.
        EXPECT_EQ(line.number, lines.size() + 1);
        // The text is copied because the same Line is filled again by the next call.
        lines.push_back({std::string(line.text), line.too_long});
    }
    return lines;
}

TEST(CliLineReader, SplitsLinesWhateverTheBufferSize) {
    const std::string long_line(kMaxLineBytes + 500, 'x');
    const std::string longest(kMaxLineBytes, 'y');
    const std::string cut(kMaxLineBytes, 'x');
    const struct {
        const char* name;
        std::string contents;
        std::vector<ReadLine> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"one LF", "\n", {{"", false}}},
        {"last line without LF", "D1\nD2", {{"D1", false}, {"D2", false}}},
        {"empty lines kept", "D1\n\n\nD2\n", {{"D1", false}, {"", false}, {"", false}, {"D2", false}}},
        {"CRLF line ends", "D1\r\n\r\nD2\r\n", {{"D1", false}, {"", false}, {"D2", false}}},
        {"last line ends in CR", "D1\nD2\r", {{"D1", false}, {"D2", false}}},
        {"a CR before the line end kept", "D1\r\r\nD\r2\n", {{"D1\r", false}, {"D\r2", false}}},
        {"longest line", longest + "\nD2\n", {{longest, false}, {"D2", false}}},
        {"longest line with CRLF", longest + "\r\nD2\n", {{longest, false}, {"D2", false}}},
        {"longest line with CR at the end", longest + "\r", {{longest, false}}},
        {"one byte beyond with CRLF", longest + "x\r\nD2\n", {{longest, true}, {"D2", false}}},
        {"over-long line cut and skipped", "D1\n" + long_line + "\nD2\n", {{"D1", false}, {cut, true}, {"D2", false}}},
        {"over-long last line", long_line, {{cut, true}}},
        {"over-long lines in a row", long_line + "\n" + long_line + "\n", {{cut, true}, {cut, true}}},
        {"byte order mark of the file dropped", "\xEF\xBB\xBF" "D1\n\xEF\xBB\xBF" "D2\n", {{"D1", false}, {"\xEF\xBB\xBF" "D2", false}}},
        {"byte order mark alone", "\xEF\xBB\xBF", {}},
        {"start of a mark is text", "\xEF\xBB", {{"\xEF\xBB", false}}},
        {"UTF-16LE", utf16("D1\r\nU3E0\\G10\n", false), {{"D1", false}, {"U3E0\\G10", false}}},
        {"UTF-16BE", utf16("D1\nM0", true), {{"D1", false}, {"M0", false}}},
        {"UTF-16 beyond ASCII", std::string("\xFF\xFE" "D\0\xE4\0\x3D\xD8\x00\xDE\n\0", 12),
         {{"D\xC3\xA4\xF0\x9F\x98\x80", false}}}, // U+00E4, U+1F600 from a surrogate pair
        {"UTF-16 lone surrogates kept ill-formed", std::string("\xFE\xFF\xD8\x3D\0D\0\n\xDE\x00", 10),
         {{"\xED\xA0\xBD" "D", false}, {"\xED\xB8\x80", false}}},
        {"UTF-16 odd last byte", std::string("\xFF\xFE" "D\0" "1", 5), {{"D\xFF", false}}},
        {"UTF-16 NUL kept", std::string("\xFF\xFE" "D\0\0\0" "1\0", 8), {{std::string("D\0" "1", 3), false}}},
        {"UTF-16 over-long line", utf16(long_line + "\nD2\n", false), {{cut, true}, {"D2", false}}},
    };
    for (const std::size_t buffer : {std::size_t{0}, std::size_t{3000}, std::size_t{1 << 20}}) {
        for (const auto& c : cases) EXPECT_EQ(read_lines(c.contents, buffer), c.lines) << c.name << ", buffer " << buffer;
    }
}

TEST(CliLineReader, ManyLinesAcrossRefills) {
    std::string contents;
    for (int i = 0; i < 5000; ++i) (contents += 'D').append(std::to_string(i)) += i % 2 ? "\n" : "\r\n";
    for (const bool big_endian : {false, true}) {
        for (const std::string& file : {contents, utf16(contents, big_endian)}) {
            const std::vector<ReadLine> lines = read_lines(file, 0);
            ASSERT_EQ(lines.size(), 5000u);
            EXPECT_EQ(lines[1234].text, "D1234");
            EXPECT_EQ(lines[4999].text, "D4999");
        }
    }
}

TEST(CliLineReader, TellsTheEncodingOfTheFile) {
    const struct {
        std::string contents;
        TextEncoding encoding;
    } cases[] = {{"D1\n", TextEncoding::Utf8},
                 {"\xEF\xBB\xBF" "D1\n", TextEncoding::Utf8},
                 {"\xFF\xFE" "D\0", TextEncoding::Utf16LittleEndian},
                 {"\xFE\xFF\0D", TextEncoding::Utf16BigEndian},
                 {"\xFF", TextEncoding::Utf8}};
    for (const auto& c : cases) {
        const MemoryFile file(c.contents);
        LineReader reader(file.fd(), "test");
        Line line;
        reader.next(line);
        EXPECT_EQ(reader.encoding(), c.encoding) << c.contents;
    }
}

TEST(CliDesignationProblem, NamesWhatIsWrong) {
    const struct {
        std::string text;
        bool too_long;
        std::string problem_part; // empty: no problem
    } cases[] = {
        {"D100", false, ""},
        {"12\tD100", false, ""},
        {"U3E0\\G10", false, ""},
        {"D\xC3\xA4", false, ""}, // U+00E4 is well-formed
        {"", false, "empty"},
        {"D100\r", false, "CR"},
        {"D1\r00", false, "CR"},
        {std::string("D1\0" "0", 4), false, "NUL"},
        {"D\xFF", false, "UTF-8"},
        {"D\xC0\x80", false, "UTF-8"},         // overlong NUL
        {"D\xED\xA0\x80", false, "UTF-8"},     // a surrogate
        {"D\xF4\x90\x80\x80", false, "UTF-8"}, // beyond U+10FFFF
        {"D\xE2\x82", false, "UTF-8"},         // cut short
        {"D100", true, "longer than 1024"},
    };
    for (const auto& c : cases) {
        const std::string problem(designation_problem(c.text, c.too_long));
        if (c.problem_part.empty())
            EXPECT_EQ(problem, "") << c.text;
        else
            EXPECT_NE(problem.find(c.problem_part), std::string::npos) << c.text << ": " << problem;
    }
}

TEST(CliDesignationInput, ArgumentsWithPrefixThenTheFile) {
    const MemoryFile file("W10\n\nD1\r0\n");
    const InputOptions options{{"D100", "M0", std::string(kMaxLineBytes + 1, 'D')}, file.path(), 7};
    DesignationInput input(options);
    const struct {
        std::uint64_t line;
        std::string text;
        bool problem;
    } expected[] = {{1, "7\tD100", false}, {2, "7\tM0", false}, {3, "7\t" + std::string(kMaxLineBytes - 2, 'D'), true},
                    {1, "W10", false},     {3, "D1\r0", true}};
    Designation designation;
    for (const auto& want : expected) {
        ASSERT_TRUE(input.next(designation)) << want.text;
        EXPECT_EQ(designation.line, want.line);
        EXPECT_EQ(designation.text, want.text);
        EXPECT_EQ(designation.problem.empty(), !want.problem) << want.text;
    }
    EXPECT_FALSE(input.next(designation));
}

// Blank and '#' lines of a file are no rows; their numbers are kept. Only
// --all-lines reads them, and the arguments are never skipped.
TEST(CliDesignationInput, SkipsBlankAndCommentLinesOfAFile) {
    const std::string long_blank(kMaxLineBytes + 10, ' ');
    const MemoryFile file("# a list\r\nD1\n\n  \t\n\t# M0\nX1F # tag\n" + long_blank + "\n#" + long_blank + "\n");
    const struct {
        bool every_line;
        std::vector<std::uint64_t> lines;
    } cases[] = {{false, {1, 2, 3, 2, 6, 7}}, {true, {1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8}}};
    for (const auto& c : cases) {
        InputOptions options{{"", "#x", "  "}, file.path(), std::nullopt};
        options.every_line = c.every_line;
        DesignationInput input(options);
        std::vector<std::uint64_t> lines;
        for (Designation designation; input.next(designation);) lines.push_back(designation.line);
        EXPECT_EQ(lines, c.lines) << c.every_line;
    }
    EXPECT_TRUE(is_blank_or_comment(""));
    EXPECT_TRUE(is_blank_or_comment(" #"));
    EXPECT_FALSE(is_blank_or_comment("D1#"));
    EXPECT_FALSE(is_blank_or_comment("   ", true)); // its rest is unknown
}

TEST(CliDesignationInput, IllFormedUtf16IsNamed) {
    const MemoryFile file(std::string("\xFF\xFE\x00\xD8" "D\0", 6));
    DesignationInput input(InputOptions{{}, file.path(), std::nullopt});
    Designation designation;
    ASSERT_TRUE(input.next(designation));
    EXPECT_EQ(designation.problem, "not valid UTF-16");
}

// --column: the designation from its column of a CSV file with a header
// row, the other fields handed on under the header's names.
TEST(CliDesignationInput, AColumnOfACsvFile) {
    const MemoryFile file("# exported list\r\ntag,designation,comment\r\nA1,D100,\"first, this\"\r\n\r\nA2,M0\r\n"
                          "A3,\"X\"\"1\",\r\n");
    for (const std::string column : {"2", "designation"}) {
        InputOptions options{{}, file.path(), std::nullopt};
        options.column = column;
        DesignationInput input(options);
        ASSERT_EQ(std::vector<std::string>(input.extra_keys().begin(), input.extra_keys().end()),
                  (std::vector<std::string>{"tag", "comment"}));
        Designation designation;
        ASSERT_TRUE(input.next(designation));
        EXPECT_EQ(designation.line, 3u);
        EXPECT_EQ(designation.text, "D100");
        EXPECT_EQ(std::vector<std::string>(designation.extras.begin(), designation.extras.end()),
                  (std::vector<std::string>{"A1", "first, this"}));
        ASSERT_TRUE(input.next(designation));
        EXPECT_EQ(designation.line, 5u);
        EXPECT_THAT(std::string(designation.problem), ::testing::HasSubstr("number of fields"));
        ASSERT_TRUE(input.next(designation));
        EXPECT_EQ(designation.text, "X\"1"); // a doubled quote
        EXPECT_TRUE(designation.problem.empty());
        EXPECT_FALSE(input.next(designation));
    }
    for (const char* bad : {"0", "4", "name"}) {
        InputOptions options{{}, file.path(), std::nullopt};
        options.column = bad;
        EXPECT_THROW(DesignationInput{options}, UsageError) << bad;
    }
    InputOptions arguments_only{{"D1"}, "", std::nullopt};
    arguments_only.column = "1";
    EXPECT_THROW(DesignationInput{arguments_only}, UsageError);
}

TEST(CliDesignationInput, MissingInputFileIsASetupError) {
    InputOptions options;
    options.input_file = "/nonexistent/list.txt";
    // The constructor itself must throw, before any call of next().
    EXPECT_THROW(DesignationInput{options}, SetupError);
}

TEST(CliDisplayText, SanitizesAndEscapes) {
    // The modes differ in control characters only. A byte that is not valid UTF-8 becomes U+FFFD
    // in both, one for each bad byte here: FF FE gives two.
    const struct {
        std::string text;
        std::string kept;    // Controls::Keep
        std::string escaped; // Controls::Escape
    } cases[] = {
        {"D100", "D100", "D100"},
        {"12\tD100", "12\tD100", "12\\tD100"},
        {"D1\r", "D1\r", "D1\\r"},
        {std::string("a\0b", 3), std::string("a\0b", 3), "a\\x00b"},
        {"\x7F", "\x7F", "\\x7f"},
        {"D\xFF\xFE", "D\xEF\xBF\xBD\xEF\xBF\xBD", "D\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC3\xA4", "\xC3\xA4", "\xC3\xA4"},
    };
    // The functions append, so both strings start empty for each case.
    for (const auto& c : cases) {
        std::string kept, escaped;
        append_sanitized(kept, c.text, Controls::Keep);
        append_sanitized(escaped, c.text, Controls::Escape);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(escaped, c.escaped);
    }
    // Three characters of one column each, although they take 1 + 2 + 3 = 6 bytes.
    EXPECT_EQ(display_width("D\xC3\xA4\xEF\xBF\xBD"), 3u);
}

}  // namespace
}  // namespace kxcli
