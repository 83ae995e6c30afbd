// What kxcpu reads from its options: CPU types, records in hex, parameter
// blocks, models, and which generator a CPU type selects.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "exit_status.hpp"
#include "setup/generator_selection.hpp"
#include "setup/models.hpp"
#include "options.hpp"
#include "setup/parameter_block.hpp"
#include "input/record_hex.hpp"
#include "input/record_lines.hpp"
#include "support/temp_dir.hpp"

namespace kxcli {
namespace {

TEST(CliParseCpuType, DecimalOrHex) {
    // The whole text must be a number that fits 32 bits: 4294967296 is one too many, and the
    // trailing blank in "12 " spoils it. The result is an optional because 0 is a valid type and
    // could not also mean an error.
    const struct {
        const char* text;
        std::optional<std::uint32_t> value;
    } cases[] = {{"0x0201", 0x201},     {"0X21f", 0x21F}, {"513", 513},           {"0", 0},
                 {"0xFFFFFFFF", 0xFFFFFFFFu}, {"4294967296", std::nullopt},   {"0x", std::nullopt},
                 {"", std::nullopt},    {"-1", std::nullopt}, {"0x1G", std::nullopt}, {"12 ", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(parse_cpu_type(c.text), c.value) << c.text;
}

TEST(CliGeneratorSelection, ByCpuTypeClass) {
    // The 0x101x range is split: 0x1010 and 0x101F select Tl, but 0x1018 and 0x101C select Main,
    // so a test of the upper digits alone is not enough. 0x10210 goes the way of 0x210, so the bit
    // 0x10000 does not change the choice.
    const struct {
        std::uint32_t type;
        GeneratorKind kind;
    } cases[] = {{0x210, GeneratorKind::Pkt},   {0x21F, GeneratorKind::Pkt},  {0x1010, GeneratorKind::Tl},
                 {0x101F, GeneratorKind::Tl},   {0x1018, GeneratorKind::Main}, {0x101C, GeneratorKind::Main},
                 {0x1041, GeneratorKind::Main}, {0x220, GeneratorKind::Main},  {0x10210, GeneratorKind::Pkt},
                 {kDefaultCpuType, GeneratorKind::Main}};
    for (const auto& c : cases) EXPECT_EQ(generator_for_cpu_type(c.type), c.kind) << std::hex << c.type;
}

TEST(CliRecordHex, TwentyOrThirtyTwoDigits) {
    EDevCode record{};
    ASSERT_TRUE(parse_record_hex("20 00 64000000 00000000", record));
    EXPECT_EQ(record.DeviceCode, 0x20);
    EXPECT_EQ(std::uint32_t{record.DeviceNumber}, 100u); // a copy: the field is unaligned
    EXPECT_EQ(std::uint16_t{record.Flags}, 0u);
    // The separators the help names: blanks, ':' and '-', anywhere between digits.
    for (const char* separated : {"20-00-64000000-00000000", "2000640000 000000:00-00", "2000 6400000000000000"}) {
        EDevCode same{};
        ASSERT_TRUE(parse_record_hex(separated, same)) << separated;
        EXPECT_EQ(same.DeviceCode, 0x20) << separated;
        EXPECT_EQ(std::uint32_t{same.DeviceNumber}, 100u) << separated;
    }
    ASSERT_TRUE(parse_record_hex("23:D0:10270000:E0030000:4000:0000:80:05", record));
    EXPECT_EQ(record.ExtDeviceCode, 0xD0);
    EXPECT_EQ(std::uint32_t{record.DeviceNumber}, 10000u);
    EXPECT_EQ(std::uint32_t{record.ExtNumber}, 0x3E0u);
    EXPECT_EQ(std::uint16_t{record.Flags}, 0x40u);
    EXPECT_EQ(record.ExtraFlags, 0x80u);
    EXPECT_EQ(record.ExtraByte, 0x05u);
    for (const char* bad : {"", "20", "2000640000000000000", "200064000000000000000", "20006400000000000000zz",
                            "2000640000000000000000000000000000"}) {
        EDevCode untouched{};
        untouched.DeviceCode = 0x55;
        EXPECT_FALSE(parse_record_hex(bad, untouched)) << bad;
        EXPECT_EQ(untouched.DeviceCode, 0x55) << bad;
    }
}

// text takes the record column of kxcpu's own JSON Lines and CSV rows, and
// any other line as a record in hex.
TEST(CliRecordLines, TheRecordColumnOfKxcpusOwnOutput) {
    using Kind = RecordLines::Found::Kind;
    RecordLines lines;
    const struct {
        std::string line;
        Kind kind;
        std::string text; // the record, or a part of the problem
    } cases[] = {
        {"20 00 64000000 00000000", Kind::Record, "20 00 64000000 00000000"},
        {R"({"line":1,"input":"D100","record":"20 00 64000000 00000000","meaning":"success"})", Kind::Record,
         "20 00 64000000 00000000"},
        {R"({"line":2,"input":"#D1","record":null})", Kind::Problem, "has no record"},
        {R"({"line":2,"input":"#D1"})", Kind::Problem, "without a \"record\" key"},
        {"{not json", Kind::Problem, "read as JSON"},
        {"line,input,result,record,meaning", Kind::CsvHeader, ""},
        {"1,\"a,b\",0x00000000,20 00 64000000 00000000,success", Kind::Record, "20 00 64000000 00000000"},
        {"2,#D1,0x01802001,,\"not, a designation\"", Kind::Problem, "has no record"},
        {"01 00 00000000 00000000", Kind::Record, "01 00 00000000 00000000"}, // fewer fields: a record again
        // One field more than the header: no row of the table, so the line
        // is taken as a record, which parse_record_hex refuses.
        {"1,D1,0x00000000,20 00 01000000 00000000,success,extra", Kind::Record,
         "1,D1,0x00000000,20 00 01000000 00000000,success,extra"},
    };
    for (const auto& c : cases) {
        const RecordLines::Found found = lines.find(c.line);
        EXPECT_EQ(found.kind, c.kind) << c.line;
        if (c.kind == Kind::Record) {
            EXPECT_EQ(found.text, c.text) << c.line;
        } else {
            EXPECT_NE(std::string(found.text).find(c.text), std::string::npos) << c.line << ": " << found.text;
        }
    }
}

// A record of size's output, in JSON or in its CSV table, is marked: its
// device number is not written, so its text is not the designation's.
TEST(CliRecordLines, SizeRecordsAreMarked) {
    RecordLines lines;
    EXPECT_TRUE(lines.find(R"({"line":1,"input":"D100","record":"20 00 00000000 00000000","meaning":"success"})")
                    .from_size);
    EXPECT_FALSE(lines.find(R"({"line":1,"record":"20 00 64000000 00000000","access_size":2})").from_size);
    EXPECT_EQ(lines.find("line,input,result,result_name,device,record,meaning").kind, RecordLines::Found::Kind::CsvHeader);
    EXPECT_TRUE(lines.find("1,D100,0x00000000,KXCPU_OK,D,20 00 00000000 00000000,success").from_size);
    lines.find("line,input,result,record,access_size,meaning");
    EXPECT_FALSE(lines.find("1,D100,0x00000000,20 00 64000000 00000000,2,success").from_size);
    EDevCode record{};
    EXPECT_FALSE(parse_record_hex("1,D1,0x00000000,20 00 01000000 00000000,success,extra", record));
}

// memcpy copies the bytes without asking for any alignment of the block. The words appear in the
// byte order of the machine, and the values expected below are those of a little-endian one.
std::vector<std::uint16_t> words_of(const ParameterBlock& block) {
    std::vector<std::uint16_t> words(block.size_bytes() / 2);
    std::memcpy(words.data(), block.data(), words.size() * 2);
    return words;
}

TEST(CliParameterBlock, DevicePointsItem) {
    // Covers the accepted forms: comma or blank between entries, decimal or hex counts, device
    // names or codes. The count "none" is stored as 0xFFFFFFFF.
    const ParameterBlock block = ParameterBlock::from_device_points("D=12288, m=0x10 ZR=none,0x72=5");
    // N = 15 words: the item's length (15) and identifier 0x3400, then four
    // entries of code and 32-bit point count.
    EXPECT_EQ(words_of(block),
              (std::vector<std::uint16_t>{15, 0, 15, 0, 0x3400, 0x20, 12288, 0, 0x01, 16, 0, 0x28, 0xFFFF, 0xFFFF,
                                          0x72, 5, 0}));
    // A default block has no data at all, which differs from a block that declares zero words.
    EXPECT_EQ(ParameterBlock().data(), nullptr);
    // 4294967295 is refused because it is the value that "none" stores, and 0x100 because it does
    // not fit a one-byte device code.
    for (const char* bad : {"", ",", "D", "D=", "D=x", "QQ=5", "0x00=5", "0x100=5", "D=4294967295", "D=-1"})
        EXPECT_THROW(ParameterBlock::from_device_points(bad), SetupError) << bad;
}

TEST(CliParameterBlock, FileMustHoldTheWordsItDeclares) {
    const kx::test::TempDir folder;
    const std::string path = (folder.path() / "parameter-block.bin").string();
    const auto write = [&](std::vector<std::uint8_t> bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    };
    write({2, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE});
    const ParameterBlock block = ParameterBlock::from_file(path);
    EXPECT_EQ(block.size_bytes(), 8u); // the ninth byte lies beyond the declared words
    EXPECT_EQ(words_of(block), (std::vector<std::uint16_t>{2, 0, 0xBBAA, 0xDDCC}));
    write({3, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD});
    EXPECT_THROW(ParameterBlock::from_file(path), SetupError);
    write({1, 0});
    EXPECT_THROW(ParameterBlock::from_file(path), SetupError);
    EXPECT_THROW(ParameterBlock::from_file(path + ".missing"), SetupError);
}

TEST(CliModels, NamesIgnoreCaseAndLimitsAreTheModels) {
    EXPECT_EQ(find_model("vn70"), &kModels[7]);
    EXPECT_EQ(find_model("VA"), &kModels[0]);
    EXPECT_EQ(find_model("VA1"), nullptr);
    EXPECT_EQ(find_model(""), nullptr);

    // The series object, then the models in the order of the exports, each
    // with its file register limits (VN70 has no extended file registers).
    const struct {
        std::string_view name;
        std::int32_t block_limit, point_limit;
    } expected[] = {
        {"VA", 65535, 0x7FFFFFFF},   {"VA10", 65535, 0x7FFFFFFF}, {"VA20", 65535, 0x7FFFFFFF},
        {"VA30", 65535, 0x7FFFFFFF}, {"VA40", 65535, 0x7FFFFFFF}, {"VA50", 65535, 0x7FFFFFFF},
        {"VK60", 65535, 0x7FFFFFFF}, {"VN70", 0, 0},              {"VP81", 65535, 0x7FFFFFFF},
        {"VP82", 65535, 0x7FFFFFFF},
    };
    ASSERT_EQ(std::size(expected), kModels.size());
    for (std::size_t i = 0; i < kModels.size(); ++i) {
        EXPECT_EQ(kModels[i].name, expected[i].name);
        EXPECT_EQ(kModels[i].class_name, "KXCommunicationCPU" + std::string(expected[i].name));
        EXPECT_EQ(kModels[i].factory_name, "CommunicationCPU" + std::string(expected[i].name));
        EXPECT_EQ(kModels[i].ext_file_register_block_limit, expected[i].block_limit) << expected[i].name;
        EXPECT_EQ(kModels[i].file_register_point_limit, expected[i].point_limit) << expected[i].name;
    }
}

}  // namespace
}  // namespace kxcli
