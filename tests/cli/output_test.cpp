// The three output formats and the values the columns take from a row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "columns.hpp"
#include "display_text.hpp"
#include "kxcpu_plc_va.h"
#include "row_writer.hpp"
#include "support/temp_dir.hpp"
#include "system.hpp"
#include "terminal_layout.hpp"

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
                    TableLayout layout = {}) {
    // The output goes through a real descriptor into a temporary file and is read back, so the
    // buffer is tested along with the writer. The directory lives until the text has been
    // returned.
    const kx::test::TempDir directory;
    const std::string file = (directory.path() / "output").string();
    const int fd = system::open_for_writing(file);
    {
        // The inner scope destroys the writer and then the buffer while the descriptor is still
        // open; closing it earlier would leave them with a dead descriptor.
        OutputBuffer out(fd);
        const auto writer = make_row_writer(format, columns, out, layout);
        for (const auto& row : rows) writer->write(row);
        // The order matters: a table writer holds rows back until it knows the column widths,
        // finish() makes it hand them to the buffer, and flush() then moves the buffer to the
        // file.
        writer->finish();
        out.flush();
    }
    system::close_file(fd);
    // Binary mode, so that the comparison sees the bytes exactly as written.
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
    // The default layout has no width limit and no colour, as for a pipe.
    const std::vector<std::string> piped = lines_of(written(OutputFormat::Table, rows, columns));
    ASSERT_EQ(piped.size(), 3u);
    EXPECT_EQ(piped[0].find("\x1b"), std::string::npos);
    EXPECT_GT(piped[0].size(), 120u) << "a pipe gets every column";

    const std::vector<std::string> narrow =
        lines_of(written(OutputFormat::Table, rows, columns, {.width = 60, .colour = true}));
    ASSERT_EQ(narrow.size(), 3u);
    EXPECT_EQ(narrow[0].rfind("LINE  INPUT  RESULT", 0), 0u) << narrow[0];
    EXPECT_EQ(narrow[0].find("DEVICE CODE"), std::string::npos) << "what the record shows goes first";
    for (const std::string& line : narrow) {
        // Takes off the colour before measuring: the opening sequence has 5 bytes and the closing
        // one 4, hence size - 9. They take no columns on a terminal but would count in the width.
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
    // Index 1 is the row below the heading. The meaning is the last column, so this length
    // includes it uncut, and since the text is ASCII without colour, bytes equal columns.
    const std::size_t full_width = lines_of(written(OutputFormat::Table, one, columns))[1].size();
    const std::vector<std::string> cut =
        lines_of(written(OutputFormat::Table, one, columns, {.width = full_width - 20, .colour = false}));
    EXPECT_TRUE(cut[1].ends_with("...")) << cut[1];
    // The dots count as part of the width: the line fills the reduced width exactly and does not
    // stop short of it or pass it.
    EXPECT_EQ(cut[1].size(), full_width - 20);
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
    // The sizes are computed apart from the text, and columns would be misaligned if the two
    // disagreed. The values lie where the length changes (9 to 10) and at the ends of the ranges:
    // INT64_MIN has no positive counterpart in its type, so simple negation would overflow.
    for (const Cell cell : {Cell::of_unsigned(0), Cell::of_unsigned(9), Cell::of_unsigned(10), Cell::of_unsigned(99),
                            Cell::of_unsigned(1000000), Cell::of_unsigned(UINT64_MAX), Cell::of_signed(-1),
                            Cell::of_signed(INT64_MIN), Cell::of_signed(-2147483648LL), Cell::of_hex(0x1F, 2)}) {
        std::string text;
        append_number(text, cell);
        EXPECT_EQ(number_size(cell), text.size()) << text; // the table's widths
    }
    // Fields are printed as their bytes lie in memory, low byte first: 10000 is 0x2710 and shows
    // as 10270000, 0x3E0 as E0030000. The size passed decides how many fields appear, four for
    // DevCode and eight for EDevCode.
    const EDevCode record = {0x23, 0xD0, 10000, 0x3E0, 0x40, 0, 0x80, 0x05};
    std::string text;
    append_number(text, Cell::of_record(&record, sizeof(DevCode)));
    EXPECT_EQ(text, "23 D0 10270000 E0030000");
    // append_number adds to the text, so the first result has to go.
    text.clear();
    append_number(text, Cell::of_record(&record, sizeof(EDevCode)));
    EXPECT_EQ(text, "23 D0 10270000 E0030000 4000 0000 80 05");

    const std::vector<Row> rows = {converted_row(1, "D100", 0), converted_row(2, "#D1", KXCPU_BAD_DEVICE)};
    const std::vector<std::string> json = lines_of(written(OutputFormat::Json, rows, convert_columns(false)));
    EXPECT_EQ(nlohmann::json::parse(json[0]).at("record"), "20 00 64000000 00000000");
    EXPECT_TRUE(nlohmann::json::parse(json[1]).at("record").is_null());
    // The failed row keeps its point count beside the null record, since each value follows its
    // own flag.
    EXPECT_EQ(nlohmann::json::parse(json[1]).at("points"), -1);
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
