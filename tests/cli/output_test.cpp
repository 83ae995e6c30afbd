// The three output formats and the values the columns take from a row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "output/columns.hpp"
#include "text/display_text.hpp"
#include "kxcpu_plc_va.h"
#include "output/number_text.hpp"
#include "output/row_writer.hpp"
#include "support/temp_dir.hpp"
#include "system/system.hpp"
#include "output/terminal_layout.hpp"

namespace kxcli {
namespace {

using ::testing::ElementsAre;

// The first flag says whether the table shows the column, the second whether it is right-aligned:
// result_name is missing from the tables expected below, and line and number are set to the right.
// JSON and CSV print all six.
constexpr ColumnSpec kColumns[] = {{Column::Line, "line", true, true},
                                   {Column::Input, "input"},
                                   {Column::Result, "result"},
                                   {Column::ResultName, "result_name", false},
                                   {Column::Number, "number", true, true},
                                   {Column::Meaning, "meaning"}};

// What a writer printed for the given rows (of cells, or batch rows).
template <class Rows>
std::string written(OutputFormat format, const Rows& rows, std::span<const ColumnSpec> columns = kColumns,
                    const WriterOptions& options = {}) {
    const kx::test::TempDir directory;
    const std::string file = (directory.path() / "output").string();
    const int fd = system::open_for_writing(file);
    {
        OutputBuffer out(fd);
        const auto writer = make_row_writer(format, columns, out, options);
        for (const auto& row : rows) writer->write(row);
        writer->finish();
        out.flush();
    }
    system::close_file(fd);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The second row gathers the awkward values: a tab, a byte that is not UTF-8, three nulls, and a
// text with quotes and a comma. In the first, of_hex(0, 8) must keep its eight digits, 0x00000000.
std::vector<std::vector<Cell>> sample_rows() {
    return {
        {Cell::of_unsigned(1), Cell::of_text("D100"), Cell::of_hex(0, 8), Cell::of_text("KXCPU_OK"),
         Cell::of_signed(-5), Cell::of_text("success")},
        {Cell::of_unsigned(12), Cell::of_text("7\tW1\xFF"), Cell::null(), Cell::null(), Cell::null(),
         Cell::of_text("not \"valid\", at all")},
    };
}

// getline drops the LF and yields no extra line after the last one, so these tests cannot tell
// whether the output ends with an LF.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CliTableWriter, AlignsColumnsAndEscapesControls) {
    // A column is as wide as its widest cell or heading, with two spaces between columns. The
    // escaped input takes 6 columns (7, backslash, t, W, 1 and U+FFFD), one more than INPUT, hence
    // three spaces after that heading. A null prints as "-" and follows the column's alignment.
    EXPECT_THAT(lines_of(written(OutputFormat::Table, sample_rows())),
                ElementsAre("LINE  INPUT   RESULT      NUMBER  MEANING",
                            "   1  D100    0x00000000      -5  success",
                            "  12  7\\tW1\xEF\xBF\xBD  -                -  not \"valid\", at all"));
}

// Columns line up where a terminal shows them: an accented letter takes one
// column in two bytes, a full-width letter two, a combining mark none.
TEST(CliTableWriter, AlignsByDisplayWidth) {
    // The inputs take 2, 4 and 2 columns but 3, 6 and 4 bytes. Under the five-column heading INPUT
    // they need 3, 1 and 3 spaces of padding plus the gap of two; padding by bytes would shift the
    // dashes.
    const std::vector<std::vector<Cell>> rows = {
        {Cell::of_unsigned(1), Cell::of_text("D\xC3\xA9"), Cell::null(), Cell::null(), Cell::null(), Cell::of_text("m")},
        {Cell::of_unsigned(2), Cell::of_text("\xEF\xBC\xA4\xEF\xBC\x91"), Cell::null(), Cell::null(), Cell::null(),
         Cell::of_text("m")},
        {Cell::of_unsigned(3), Cell::of_text("De\xCC\x81"), Cell::null(), Cell::null(), Cell::null(), Cell::of_text("m")},
    };
    EXPECT_THAT(lines_of(written(OutputFormat::Table, rows)),
                ElementsAre("LINE  INPUT  RESULT  NUMBER  MEANING", "   1  D\xC3\xA9     -            -  m",
                            "   2  \xEF\xBC\xA4\xEF\xBC\x91   -            -  m", "   3  De\xCC\x81     -            -  m"));
}

TEST(CliDisplayWidth, ColumnsOfACharacter) {
    const struct {
        char32_t c;
        int width;
    } cases[] = {{U'A', 1},      {U'\u00E9', 1},  {U'\u0301', 0},  {U'\u200B', 0},     {U'\uFE0F', 0},
                 {U'\u4E00', 2}, {U'\uAC00', 2}, {U'\uFF21', 2}, {U'\U0001F600', 2}, {U'\u2500', 1}};
    // The cast prints the code point as a number; C++20 deletes the stream operator that would
    // take a char32_t.
    for (const auto& c : cases) EXPECT_EQ(character_width(c.c), c.width) << std::hex << static_cast<unsigned>(c.c);
    // The first letter takes two of the three columns in 3 bytes, and the second would need a
    // fourth. The cut ends there, although the narrow x after it would fit, because the result is
    // a prefix of the text.
    EXPECT_EQ(bytes_within_width("\xEF\xBC\xA4\xEF\xBC\x91x", 3), 3u); // the second wide letter does not fit
}

TEST(CliTableWriter, WidthsGrowPastTheFirstBlock) {
    std::vector<std::vector<Cell>> rows;
    // Only the last of the 1001 rows is wide. With the heading at index 0, row i is at lines[i +
    // 1], so the wide row is lines[1001] and lines[1000] is the last narrow one.
    for (int i = 0; i < 1001; ++i)
        rows.push_back({Cell::of_unsigned(i), Cell::of_text(i == 1000 ? "LONGER_THAN_BEFORE" : "D1"), Cell::null(),
                        Cell::null(), Cell::null(), Cell::of_text("m")});
    const std::vector<std::string> lines = lines_of(written(OutputFormat::Table, rows));
    ASSERT_EQ(lines.size(), 1002u);
    EXPECT_EQ(lines[1].find("-"), lines[1000].find("-")); // the first block is aligned
    // The long text is neither cut nor run into the next column: it widens its own row and keeps
    // the gap of two spaces.
    EXPECT_NE(lines[1001].find("LONGER_THAN_BEFORE  -"), std::string::npos);
}

TEST(CliJsonWriter, OneTypedObjectPerLine) {
    // Each line is parsed on its own, which fails if an object spans lines or the rows are wrapped
    // in an array.
    const std::vector<std::string> lines = lines_of(written(OutputFormat::Json, sample_rows()));
    ASSERT_EQ(lines.size(), 2u);
    const nlohmann::json first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first.at("line"), 1);
    EXPECT_EQ(first.at("result"), "0x00000000");
    EXPECT_EQ(first.at("result_name"), "KXCPU_OK"); // the table leaves it out, JSON does not
    // Compared as a JSON number; the string "-5" would not be equal.
    EXPECT_EQ(first.at("number"), -5);
    const nlohmann::json second = nlohmann::json::parse(lines[1]);
    // The tab survives as data here, unlike in the table, while the invalid byte is replaced by
    // U+FFFD as it is there.
    EXPECT_EQ(second.at("input"), "7\tW1\xEF\xBF\xBD");
    EXPECT_TRUE(second.at("result").is_null());
    EXPECT_EQ(second.at("meaning"), "not \"valid\", at all");
    // Keys in column order.
    EXPECT_EQ(lines[0].find("{\"line\":1,\"input\":"), 0u);
}

TEST(CliCsvWriter, QuotesWhatNeedsQuoting) {
    // Quotes and a comma make a field quoted, with inner quotes doubled; a tab alone does not. The
    // three nulls are empty fields, which gives four commas in a row before the meaning.
    EXPECT_THAT(lines_of(written(OutputFormat::Csv, sample_rows())),
                ElementsAre("line,input,result,result_name,number,meaning", "1,D100,0x00000000,KXCPU_OK,-5,success",
                            "12,7\tW1\xEF\xBF\xBD,,,,\"not \"\"valid\"\", at all\""));
}

// A convert row as the plug-in left it: the record, the access size and the
// address word written, the point count given back.
Row converted_row(std::uint64_t line, std::string_view input, std::uint32_t result) {
    // clear() comes first because it starts the row afresh; the fields set after it are then the
    // only ones with values.
    Row row;
    row.clear(line, input);
    row.result = result;
    row.meaning = result == 0 ? "success" : "bad";
    // The point count is given back on failure too, so a failed row has points of -1 but no
    // record, access size or address word.
    row.has_points = true;
    row.points = -1;
    if (result == 0) {
        row.record = {0x20, 0, 100, 0, 0, 0, 0, 0};
        // The row has room for the long record form; the size says that only the 10 bytes of a
        // DevCode were written.
        row.record_size = sizeof(DevCode);
        row.has_device_number = row.has_access_size = row.has_address_word = true;
        row.access_size = 2;
        row.address_word = 100;
    }
    return row;
}

TEST(CliTableWriter, FitsATerminalAndMarksFailuresInColour) {
    const std::vector<Row> rows = {converted_row(1, "D100", 0), converted_row(2, "#D1", KXCPU_BAD_DEVICE)};
    const std::span<const ColumnSpec> columns = convert_columns(false);
    const std::vector<std::string> piped = lines_of(written(OutputFormat::Table, rows, columns));
    ASSERT_EQ(piped.size(), 3u);
    EXPECT_EQ(piped[0].find("\x1b"), std::string::npos);
    EXPECT_GT(piped[0].size(), 120u) << "a pipe gets every column";

    const std::vector<std::string> narrow =
        lines_of(written(OutputFormat::Table, rows, columns, TableLayout{.width = 60, .colour = true}));
    ASSERT_EQ(narrow.size(), 3u);
    EXPECT_EQ(narrow[0].rfind("LINE  INPUT  RESULT", 0), 0u) << narrow[0];
    EXPECT_EQ(narrow[0].find("DEVICE CODE"), std::string::npos) << "what the record shows goes first";
    for (const std::string& line : narrow) {
        const std::string plain = line.starts_with("\x1b[31m") ? line.substr(5, line.size() - 9) : line;
        EXPECT_LE(display_width(plain), 60u) << line;
    }
    EXPECT_EQ(narrow[1].find("\x1b"), std::string::npos) << "a success is not marked";
    EXPECT_EQ(narrow[2].rfind("\x1b[31m", 0), 0u);
    EXPECT_TRUE(narrow[2].ends_with("\x1b[0m"));

    // Room for all but the meaning, which is shortened.
    Row long_meaning = converted_row(1, "D100", KXCPU_BAD_DEVICE);
    long_meaning.meaning = "a long meaning that the terminal cannot show in full, so it is cut at its width";
    const std::vector<Row> one = {long_meaning};
    const std::size_t full_width = lines_of(written(OutputFormat::Table, one, columns))[1].size();
    const std::vector<std::string> cut =
        lines_of(written(OutputFormat::Table, one, columns, TableLayout{.width = full_width - 20, .colour = false}));
    EXPECT_TRUE(cut[1].ends_with("\xE2\x80\xA6")) << cut[1]; // an ellipsis
    EXPECT_EQ(display_width(cut[1]), full_width - 20);
}

// On an 80-column terminal a convert table keeps what a reader needs: the
// line, the input, the result, the device and the record; MEANING is cut
// with an ellipsis before anything else goes.
TEST(CliTableWriter, EightyColumnsKeepTheDeviceAndTheRecord) {
    Row refused = converted_row(2, "D100000", KXCPU_BAD_NUMBER);
    refused.meaning = "the device number is outside the device's range; --device-points sets the ranges";
    const std::vector<Row> rows = {converted_row(1, "D100", 0), refused};
    const std::vector<std::string> lines =
        lines_of(written(OutputFormat::Table, rows, convert_columns(false), TableLayout{.width = 80}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("LINE  INPUT    RESULT      DEVICE  RECORD", 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("MEANING")) << lines[0];
    for (const std::string& line : lines) EXPECT_LE(display_width(line), 80u) << line;
    EXPECT_TRUE(lines[2].ends_with("\xE2\x80\xA6")) << lines[2];
}

TEST(CliTerminalLayout, ATerminalGetsItsWidthAndColourUnlessNoColor) {
    const system::Terminal terminal{.is_terminal = true, .width = 100, .colour = true};
    // The environment values are passed in as arguments, so the cases do not depend on the
    // terminal the tests run in. Null means not set.
    const struct {
        system::Terminal terminal;
        const char* no_color;
        const char* columns;
        const char* term;
        std::size_t width;
        bool colour;
    } cases[] = {
        {{}, nullptr, "120", nullptr, 0, false}, // a pipe or a file: the table as it always is
        {terminal, nullptr, nullptr, "xterm", 100, true},
        {terminal, "1", nullptr, nullptr, 100, false},
        {terminal, "", nullptr, nullptr, 100, true}, // NO_COLOR set to nothing counts as not set
        {terminal, nullptr, nullptr, "dumb", 100, false},
        {{.is_terminal = true, .width = 0, .colour = true}, nullptr, "132", nullptr, 132, true},
        {{.is_terminal = true, .width = 0, .colour = false}, nullptr, "x", nullptr, 80, false},
    };
    // Traced through the cases: a pipe ignores COLUMNS and stays at 0, no limit. A terminal's own
    // width is used when known; if it is 0, COLUMNS decides, and if that is no number, as with
    // "x", the width is 80. Colour needs a terminal that has it, no non-empty NO_COLOR, and a TERM
    // other than "dumb".
    for (const auto& c : cases) {
        const TableLayout layout = layout_for(c.terminal, c.no_color, c.columns, c.term);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.colour, c.colour);
    }
}

TEST(CliWriters, NumbersAndRecordsAsText) {
    const EDevCode record = {0x23, 0xD0, 10000, 0x3E0, 0x40, 0, 0x80, 0x05};
    const struct {
        Cell cell;
        std::string text;
    } cases[] = {
        {Cell::of_unsigned(0), "0"},
        {Cell::of_unsigned(999), "999"},
        {Cell::of_unsigned(1000), "1000"},
        {Cell::of_unsigned(9999), "9999"},
        {Cell::of_unsigned(10000), "10000"},
        {Cell::of_unsigned(UINT64_MAX), "18446744073709551615"},
        {Cell::of_signed(-1), "-1"},
        {Cell::of_signed(INT64_MIN), "-9223372036854775808"},
        {Cell::of_hex(0x1F, 2), "0x1F"},
        {Cell::of_hex(0xABCDEF, 8), "0x00ABCDEF"},
        {Cell::of_record(&record, sizeof(DevCode)), "23 D0 10270000 E0030000"},
        {Cell::of_record(&record, sizeof(EDevCode)), "23 D0 10270000 E0030000 4000 0000 80 05"},
        {Cell::of_text("D1"), ""},
        {Cell::null(), ""},
    };
    NumberText number;
    for (const auto& c : cases) EXPECT_EQ(number.of(c.cell), c.text);

    const std::vector<Row> rows = {converted_row(1, "D100", 0), converted_row(2, "#D1", KXCPU_BAD_DEVICE)};
    const std::vector<std::string> json = lines_of(written(OutputFormat::Json, rows, convert_columns(false)));
    EXPECT_EQ(nlohmann::json::parse(json[0]).at("record"), "20 00 64000000 00000000");
    EXPECT_TRUE(nlohmann::json::parse(json[1]).at("record").is_null());
    EXPECT_EQ(nlohmann::json::parse(json[1]).at("points"), -1);
}

// Numbers that gain a digit from one row to the next, in every format: the
// table right-aligns them on the widest, the others write each as it is.
TEST(CliWriters, NumbersAcrossDigitBoundaries) {
    constexpr ColumnSpec kNumbers[] = {{Column::Line, "line", true, true}, {Column::Number, "number", true, true}};
    std::vector<std::vector<Cell>> rows;
    for (const std::uint64_t n : {999u, 1000u, 9999u, 10000u})
        rows.push_back({Cell::of_unsigned(n), Cell::of_signed(-static_cast<std::int64_t>(n))});
    EXPECT_THAT(lines_of(written(OutputFormat::Table, rows, kNumbers)),
                ElementsAre(" LINE  NUMBER", "  999    -999", " 1000   -1000", " 9999   -9999", "10000  -10000"));
    EXPECT_THAT(lines_of(written(OutputFormat::Csv, rows, kNumbers)),
                ElementsAre("line,number", "999,-999", "1000,-1000", "9999,-9999", "10000,-10000"));
    EXPECT_THAT(lines_of(written(OutputFormat::Json, rows, kNumbers)),
                ElementsAre(R"({"line":999,"number":-999})", R"({"line":1000,"number":-1000})",
                            R"({"line":9999,"number":-9999})", R"({"line":10000,"number":-10000})"));

    // Past the first block of rows the line numbers stay right-aligned.
    std::vector<Row> batch;
    for (std::uint64_t line = 1; line <= 1500; ++line) batch.push_back(converted_row(line, "D1", 0));
    const std::vector<std::string> table = lines_of(written(OutputFormat::Table, batch, convert_columns(false)));
    ASSERT_EQ(table.size(), 1501u);
    EXPECT_EQ(table[9].substr(0, 6), "   9  ");
    EXPECT_EQ(table[1001].substr(0, 6), "1001  ");
    EXPECT_EQ(table[1500].size(), table[1].size());
}

// RFC 4180 fields and JSON strings: what must be quoted or escaped is, and
// nothing else.
TEST(CliWriters, QuotingAndEscaping) {
    constexpr ColumnSpec kText[] = {{Column::Input, "input"}};
    const struct {
        std::string text;
        std::string csv;
        std::string json;
    } cases[] = {
        {"D1", "D1", R"("D1")"},
        {"say \"hi\"", R"("say ""hi""")", R"("say \"hi\"")"},
        {"a,b", R"("a,b")", R"("a,b")"},
        {"a\rb", "\"a\rb\"", R"("a\rb")"},
        {"a\nb", "\"a\nb\"", R"("a\nb")"},
        {"4\tD1", "4\tD1", R"("4\tD1")"},
        {"back\\slash", "back\\slash", R"("back\\slash")"},
        {"\x01", "\x01", R"("\u0001")"},
        {"D\xFF", "D\xEF\xBF\xBD", "\"D\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        const std::vector<std::vector<Cell>> rows = {{Cell::of_text(c.text)}};
        EXPECT_EQ(written(OutputFormat::Csv, rows, kText), "input\n" + c.csv + "\n") << c.text;
        EXPECT_EQ(written(OutputFormat::Json, rows, kText), "{\"input\":" + c.json + "}\n") << c.text;
        EXPECT_EQ(nlohmann::json::parse(written(OutputFormat::Json, rows, kText)).at("input"),
                  c.text == "D\xFF" ? "D\xEF\xBF\xBD" : c.text);
    }
}

TEST(CliWriters, NoHeaderLeavesOutTheHeaderRow) {
    const std::string csv = written(OutputFormat::Csv, sample_rows(), kColumns, WriterOptions({}, false));
    EXPECT_TRUE(csv.starts_with("1,D100,")) << csv;
    const std::string table = written(OutputFormat::Table, sample_rows(), kColumns, WriterOptions({}, false));
    EXPECT_TRUE(table.starts_with("   1  D100")) << table;
}

TEST(CliColumns, ValuesComeFromTheRowOnlyWhereThePluginWroteThem) {
    // Only the point count and the access size are flagged as written. All other plug-in values
    // must come out as null cells and not as the zeros a cleared row may hold.
    Row row;
    row.clear(3, "D100");
    row.result = KXCPU_POINTS_CUT;
    row.has_points = true;
    row.points = 88;
    row.has_access_size = true;
    row.access_size = 2;
    EXPECT_EQ(cell_of(row, Column::Result).kind, Cell::Kind::Hex);
    EXPECT_EQ(cell_of(row, Column::ResultName).text(), "KXCPU_POINTS_CUT");
    EXPECT_EQ(cell_of(row, Column::Points).signed_value, 88);
    EXPECT_EQ(cell_of(row, Column::AccessSize).unsigned_value, 2u);
    EXPECT_EQ(cell_of(row, Column::AddressWord).kind, Cell::Kind::Null);
    EXPECT_EQ(cell_of(row, Column::Device).kind, Cell::Kind::Null);
    EXPECT_EQ(cell_of(row, Column::Record).kind, Cell::Kind::Null);
    EXPECT_EQ(cell_of(row, Column::Meaning).text(), kxcpu_result_meaning(KXCPU_POINTS_CUT));

    // A result without a name of its own gives a null name, yet the meaning still tells where the
    // code comes from.
    row.result = 0x4080006; // a code of the code generator library
    EXPECT_EQ(cell_of(row, Column::ResultName).kind, Cell::Kind::Null);
    EXPECT_NE(std::string(cell_of(row, Column::Meaning).text()).find("code generator library"), std::string::npos);

    // A line refused before conversion has no result to show, so the problem takes the place of
    // the meaning and converted() is false.
    row.clear(4, "D\xFF");
    row.problem = "not valid UTF-8";
    EXPECT_EQ(cell_of(row, Column::Result).kind, Cell::Kind::Null);
    EXPECT_EQ(cell_of(row, Column::Meaning).text(), "not valid UTF-8");
    EXPECT_FALSE(row.converted());

    row.clear(5, "J1\\W10");
    row.record_size = sizeof(DevCode);
    // The codes 0x30 and 0xD1 become the names W and J, and the number of W10 is hexadecimal:
    // 0x10.
    row.record = {0x30, 0xD1, 0x10, 1, 0, 0, 0, 0};
    EXPECT_EQ(cell_of(row, Column::Device).text(), "W");
    EXPECT_EQ(cell_of(row, Column::ExtDevice).text(), "J");
    EXPECT_EQ(cell_of(row, Column::ExtNumber).unsigned_value, 1u);
    EXPECT_EQ(cell_of(row, Column::DeviceNumber).kind, Cell::Kind::Null) << "not returned (size)";
    // The record's size alone does not release the device number; it needs this flag as well.
    row.has_device_number = true;
    EXPECT_EQ(cell_of(row, Column::DeviceNumber).unsigned_value, 0x10u);
    // The code column still shows the raw value when the name lookup finds nothing, so the
    // information is not lost.
    row.record.DeviceCode = 0x07; // no name in the device name table
    EXPECT_EQ(cell_of(row, Column::Device).kind, Cell::Kind::Null);
    EXPECT_EQ(cell_of(row, Column::DeviceCode).unsigned_value, 0x07u);
    row.record.DeviceCode = 0x3F;
    EXPECT_EQ(cell_of(row, Column::Device).text(), "Q");
}

}  // namespace
}  // namespace kxcli
