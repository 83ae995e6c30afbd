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
#include "kxcpu_plc_va.h"
#include "row_writer.hpp"
#include "support/temp_dir.hpp"
#include "system.hpp"

namespace kxcli {
namespace {

using ::testing::ElementsAre;

constexpr ColumnSpec kColumns[] = {{Column::Line, "line", true, true},
                                   {Column::Input, "input"},
                                   {Column::Result, "result"},
                                   {Column::ResultName, "result_name", false},
                                   {Column::Number, "number", true, true},
                                   {Column::Meaning, "meaning"}};

// What a writer printed for the given rows.
std::string written(OutputFormat format, const std::vector<std::vector<Cell>>& rows) {
    const kx::test::TempDir directory;
    const std::string file = (directory.path() / "output").string();
    const int fd = system::open_for_writing(file);
    {
        OutputBuffer out(fd);
        const auto writer = make_row_writer(format, kColumns, out);
        for (const auto& row : rows) writer->write(row);
        writer->finish();
        out.flush();
    }
    system::close_file(fd);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::vector<Cell>> sample_rows() {
    return {
        {Cell::of_unsigned(1), Cell::of_text("D100"), Cell::of_hex(0, 8), Cell::of_text("KXCPU_OK"),
         Cell::of_signed(-5), Cell::of_text("success")},
        {Cell::of_unsigned(12), Cell::of_text("7\tW1\xFF"), Cell::null(), Cell::null(), Cell::null(),
         Cell::of_text("not \"valid\", at all")},
    };
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CliTableWriter, AlignsColumnsAndEscapesControls) {
    EXPECT_THAT(lines_of(written(OutputFormat::Table, sample_rows())),
                ElementsAre("LINE  INPUT   RESULT      NUMBER  MEANING",
                            "   1  D100    0x00000000      -5  success",
                            "  12  7\\tW1\xEF\xBF\xBD  -                -  not \"valid\", at all"));
}

TEST(CliTableWriter, WidthsGrowPastTheFirstBlock) {
    std::vector<std::vector<Cell>> rows;
    for (int i = 0; i < 1001; ++i)
        rows.push_back({Cell::of_unsigned(i), Cell::of_text(i == 1000 ? "LONGER_THAN_BEFORE" : "D1"), Cell::null(),
                        Cell::null(), Cell::null(), Cell::of_text("m")});
    const std::vector<std::string> lines = lines_of(written(OutputFormat::Table, rows));
    ASSERT_EQ(lines.size(), 1002u);
    EXPECT_EQ(lines[1].find("-"), lines[1000].find("-")); // the first block is aligned
    EXPECT_NE(lines[1001].find("LONGER_THAN_BEFORE  -"), std::string::npos);
}

TEST(CliJsonWriter, OneTypedObjectPerLine) {
    const std::vector<std::string> lines = lines_of(written(OutputFormat::Json, sample_rows()));
    ASSERT_EQ(lines.size(), 2u);
    const nlohmann::json first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first.at("line"), 1);
    EXPECT_EQ(first.at("result"), "0x00000000");
    EXPECT_EQ(first.at("result_name"), "KXCPU_OK"); // the table leaves it out, JSON does not
    EXPECT_EQ(first.at("number"), -5);
    const nlohmann::json second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second.at("input"), "7\tW1\xEF\xBF\xBD");
    EXPECT_TRUE(second.at("result").is_null());
    EXPECT_EQ(second.at("meaning"), "not \"valid\", at all");
    // Keys in column order.
    EXPECT_EQ(lines[0].find("{\"line\":1,\"input\":"), 0u);
}

TEST(CliCsvWriter, QuotesWhatNeedsQuoting) {
    EXPECT_THAT(lines_of(written(OutputFormat::Csv, sample_rows())),
                ElementsAre("line,input,result,result_name,number,meaning", "1,D100,0x00000000,KXCPU_OK,-5,success",
                            "12,7\tW1\xEF\xBF\xBD,,,,\"not \"\"valid\"\", at all\""));
}

TEST(CliColumns, ValuesComeFromTheRowOnlyWhereThePluginGaveThem) {
    Row row;
    row.clear(3, "D100");
    row.result = KXCPU_POINTS_CUT;
    row.has_points = true;
    row.points = 88;
    EXPECT_EQ(cell_of(row, Column::Result).kind, Cell::Kind::Hex);
    EXPECT_EQ(cell_of(row, Column::ResultName).text, "KXCPU_POINTS_CUT");
    EXPECT_EQ(cell_of(row, Column::Points).signed_value, 88);
    EXPECT_EQ(cell_of(row, Column::Device).kind, Cell::Kind::Null);
    EXPECT_EQ(cell_of(row, Column::AccessSize).kind, Cell::Kind::Null);
    EXPECT_EQ(cell_of(row, Column::Meaning).text, kxcpu_result_meaning(KXCPU_POINTS_CUT));

    row.result = 0x4080006; // a code of the code generator library
    EXPECT_EQ(cell_of(row, Column::ResultName).kind, Cell::Kind::Null);
    EXPECT_NE(std::string(cell_of(row, Column::Meaning).text).find("code generator library"), std::string::npos);

    row.clear(4, "D\xFF");
    row.problem = "not valid UTF-8";
    EXPECT_EQ(cell_of(row, Column::Result).kind, Cell::Kind::Null);
    EXPECT_EQ(cell_of(row, Column::Meaning).text, "not valid UTF-8");
    EXPECT_FALSE(row.converted());

    row.clear(5, "J1\\W10");
    row.has_record = true;
    row.record = {0x30, 0xD1, 0x10, 1, 0, 0, 0, 0};
    EXPECT_EQ(cell_of(row, Column::Device).text, "W");
    EXPECT_EQ(cell_of(row, Column::ExtDevice).text, "J");
    EXPECT_EQ(cell_of(row, Column::ExtNumber).unsigned_value, 1u);
    row.record.DeviceCode = 0x07; // no name in the device name table
    EXPECT_EQ(cell_of(row, Column::Device).kind, Cell::Kind::Null);
    EXPECT_EQ(cell_of(row, Column::DeviceCode).unsigned_value, 0x07u);
    row.record.DeviceCode = 0x3F;
    EXPECT_EQ(cell_of(row, Column::Device).text, "Q");
}

}  // namespace
}  // namespace kxcli
