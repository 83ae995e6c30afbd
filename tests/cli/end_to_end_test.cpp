// kxcpu end to end: the real binary, the real plug-in and the reference code
// generator, driven as a user or a script drives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <span>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "kxcpu_process.hpp"
#include "kxcpu_version.h"
#include "support/reg_string.hpp"
#include "support/short_install_path.hpp"

namespace kxcli::testing {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using kx::test::reg_string;
using nlohmann::json;

// A path as kxcpu shows it: normal form, in the system's separators.
std::string shown_path(const std::string& path) {
    // Works on the text of the path alone and never looks at the disk, so it can be used for paths
    // that do not exist. Parts such as ./ and doubled separators disappear.
    return std::filesystem::path(path).lexically_normal().string();
}

const std::string kSample = std::string(KXCPU_TEST_SAMPLES) + "/devices.txt";

// A final line without LF is counted, and an LF at the very end adds no empty line. A CR stays in
// its line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Takes each line of the sample file as one designation, without filtering, so that index i
// matches line i + 1 of what kxcpu reports.
std::vector<std::string> sample_designations() {
    std::ifstream in(kSample);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Throws on a line that is not JSON, so using it also tests that nothing else was written to the
// output.
std::vector<json> json_rows(const std::string& out) {
    std::vector<json> rows;
    for (const std::string& line : lines_of(out)) rows.push_back(json::parse(line));
    return rows;
}

// RFC 4180 fields: quoted fields may hold commas, quotes and line ends.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    // Starts with one empty row so that rows.back() is valid from the first character on.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one: the field "a""b" holds a"b. The bounds
            // test comes before the look-ahead, and the extra increment skips the second quote.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::move(field));
            // A moved-from string has an unspecified value, so it is cleared before the next field
            // is collected.
            field.clear();
        } else if (c == '\n') {
            rows.back().push_back(std::move(field));
            field.clear();
            // Each line end outside quotes opens the next row at once, so a text that ends with LF
            // leaves one empty row behind.
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    // Drops the empty row that the last line end opened, so that rows.size() is the header plus
    // the records.
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

// Returns a copy of the first row with that input. If there is none, the failure is recorded and
// the empty object makes a later at() throw.
json row_for(const std::vector<json>& rows, const std::string& input) {
    for (const json& row : rows)
        if (row.at("input") == input) return row;
    ADD_FAILURE() << "no row for " << input;
    return json::object();
}

// ---- The sample list: what the README's main command shows -----------------------

TEST(CliSampleList, CheckConvertTableShowsEveryDesignationConverted) {
    const ProcessResult run = run_kxcpu({"check", "--input", kSample});
    EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = lines_of(run.out);
    // One line more than there are designations, for the header. ASSERT, because lines[0] is read
    // next.
    ASSERT_EQ(lines.size(), sample_designations().size() + 1);
    EXPECT_THAT(lines[0], HasSubstr("RESULT TEXT"));
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_THAT(lines[i], HasSubstr("0x00000000  "));
    // The prefix's TAB is shown escaped, so the columns stay aligned.
    EXPECT_THAT(run.out, HasSubstr("4\\tD200"));
    // Each line's first 0x must stand in the column of the word RESULT. An unescaped TAB would
    // take up one character in the string but several on the screen.
    const std::size_t result_column = lines[0].find("RESULT");
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].find("0x"), result_column) << lines[i];
}

TEST(CliSampleList, ConvertJsonDecodesTheRecords) {
    const ProcessResult run = run_kxcpu({"convert", "--json", "--input", kSample});
    EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
    const std::vector<json> rows = json_rows(run.out);
    ASSERT_EQ(rows.size(), sample_designations().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Lines are numbered from 1, while the index starts at 0.
        EXPECT_EQ(rows[i].at("line"), i + 1);
        EXPECT_EQ(rows[i].at("input"), sample_designations()[i]);
        EXPECT_EQ(rows[i].at("result"), "0x00000000") << rows[i].dump();
        EXPECT_EQ(rows[i].at("result_name"), "KXCPU_OK");
        EXPECT_EQ(rows[i].at("meaning"), "success");
    }
    const json d100 = row_for(rows, "D100");
    EXPECT_EQ(d100.at("device"), "D");
    EXPECT_EQ(d100.at("device_code"), "0x20");
    EXPECT_EQ(d100.at("device_number"), 100);
    EXPECT_EQ(d100.at("access_size"), 2);
    // M is a bit device and gives 1, where the word device D above gives 2.
    EXPECT_EQ(row_for(rows, "M0").at("access_size"), 1);
    // The designation is split at the backslash: G10 fills the device fields and U3E0 the ext
    // fields. The number after U is hexadecimal, so 3E0 is 992.
    const json qualified = row_for(rows, "U3E0\\G10");
    EXPECT_EQ(qualified.at("device"), "G");
    EXPECT_EQ(qualified.at("ext_device"), "U");
    EXPECT_EQ(qualified.at("ext_number"), 0x3E0);
}

TEST(CliSampleList, CheckConvertCsvGivesTypeTextAndRadix) {
    const ProcessResult run = run_kxcpu({"check", "--csv", "--input", kSample});
    EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
    const auto rows = csv_rows(run.out);
    ASSERT_EQ(rows.size(), sample_designations().size() + 1);
    const std::vector<std::string>& header = rows[0];
    const auto column = [&](const std::string& key) {
        // Finds a column by its header so that the test does not depend on the column order. An
        // unknown key gives the index past the last column, and at() then throws instead of
        // reading a wrong field.
        const auto at = std::find(header.begin(), header.end(), key);
        EXPECT_NE(at, header.end()) << key;
        return static_cast<std::size_t>(at - header.begin());
    };
    // The radix is that of the device after the qualifier: U3E0\G10 gives 10 because G counts in
    // decimal, although the number of U itself is hexadecimal. A number prefix stays in the result
    // text along with its TAB.
    const struct {
        std::string input, result_text, radix;
    } expected[] = {{"D100", "D", "10"}, {"X10", "X", "16"}, {"W1A", "W", "16"},
                    {"U3E0\\G10", "U3E0\\G", "10"}, {"J1\\W10", "J1\\W", "16"}, {"4\tD200", "4\tD", "10"}};
    for (const auto& want : expected) {
        // Starts at the second row, since the first holds the column names.
        const auto row = std::find_if(rows.begin() + 1, rows.end(),
                                      [&](const auto& r) { return r.at(column("input")) == want.input; });
        ASSERT_NE(row, rows.end()) << want.input;
        EXPECT_EQ(row->at(column("result")), "0x00000000") << want.input;
        EXPECT_EQ(row->at(column("result_text")), want.result_text) << want.input;
        EXPECT_EQ(row->at(column("radix")), want.radix) << want.input;
    }
}

// Every record convert writes goes back through text to the designation in
// its canonical form: an ER address as its ZR address, without the number
// prefix (which is no part of the record).
TEST(CliSampleList, ConvertOutputFedToTextGivesTheDesignationsBack) {
    std::vector<std::string> canonical = sample_designations();
    for (std::string& designation : canonical) {
        // ER2\R5 is register 5 of block 2. A block holds 32768 registers, so the address is 2 *
        // 32768 + 5 = 65541.
        if (designation == "ER2\\R5") designation = "ZR65541";
        // Keeps what follows the TAB: 4<TAB>D200 becomes D200.
        if (designation.find('\t') != std::string::npos) designation = designation.substr(designation.find('\t') + 1);
    }
    for (const char* format : {"--json", "--csv"}) {
        const ProcessResult converted = run_kxcpu({"convert", format, "--input", kSample});
        ASSERT_EQ(converted.exit_status, 0) << converted.err;
        // The dash makes text read standard input. It is given the output of convert unchanged and
        // has to recognise JSON or CSV by itself.
        const ProcessResult texts = run_kxcpu({"text", "--json", "-"}, with_input(converted.out));
        EXPECT_EQ(texts.exit_status, 0) << format << texts.out << texts.err;
        const std::vector<json> rows = json_rows(texts.out);
        ASSERT_EQ(rows.size(), canonical.size()) << format;
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].at("text"), canonical[i]) << format << i;
    }
    // A row without a record says so; the rest go on.
    const ProcessResult mixed = run_kxcpu({"text", "-"}, with_input(run_kxcpu({"convert", "--json", "D100", "#D1"}).out));
    // #D1 does not convert, so its row carries no record. That gives status 1, while D100 from the
    // same input is still turned back into text.
    EXPECT_EQ(mixed.exit_status, 1);
    EXPECT_THAT(mixed.out, HasSubstr("D100"));
    EXPECT_THAT(mixed.out, HasSubstr("the row has no record"));
}

// ---- Exit status ------------------------------------------------------------------

TEST(CliExitStatus, ZeroOneTwo) {
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"radix", "--radix", "16", "12A", "1F"}, 0},
        {{"radix", "12A", "7"}, 1},              // 12A is no decimal number
        {{"convert", "D100", "NOSUCHDEVICE"}, 1},
        {{"convert"}, 0},                        // standard input, an empty file here
        {{"convert", "--no-such-option", "D1"}, 2},
        {{"convert", "--ex", "--detail", "D1"}, 2},
        {{"check", "--ex", "--detail", "D1"}, 2},
        {{"convert", "--model", "VZ99", "D1"}, 2},
        {{"convert", "--cpu-type", "0xZZ", "D1"}, 2},
        {{"convert", "--points", "2147483648", "D1"}, 2}, // beyond 32 bits
        {{"convert", "--input", "/nonexistent/list.txt"}, 2},
        {{"registry"}, 2},                       // --write FILE is required
        {{"registry", "--write", "/nonexistent/folder/kxcpu.reg"}, 2},
        {{"nosuchcommand"}, 2},
        {{}, 2},
        {{"--help"}, 0},
        {{"convert", "--help"}, 0},
        {{"--version"}, 0},
    };
    for (const auto& c : cases) {
        const ProcessResult run = run_kxcpu(c.arguments);
        std::string command;
        for (const std::string& a : c.arguments) command += a + " ";
        EXPECT_EQ(run.exit_status, c.status) << command << "\n" << run.out << run.err;
    }
}

// What a new user types, and what kxcpu answers: every message on standard
// error begins with "kxcpu: ", usage errors say where the options are told.
TEST(CliCommandLine, MistakesGetAnAnswerThatSaysWhatToDo) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string err_part; // empty: nothing on standard error
        std::string out_part;
    } cases[] = {
        {{"conver", "D100"}, 2, "no command conver; did you mean convert?", ""},
        {{}, 2, "a command is required: convert, check,", ""},
        {{"help"}, 0, "", "Usage: kxcpu [OPTIONS] COMMAND"},
        {{"help", "convert"}, 0, "", "Usage: kxcpu convert [OPTIONS] [DESIGNATION...]"},
        {{"help", "chek"}, 2, "no command chek; did you mean check?", ""},
        {{"convert", "--point", "5", "D1"}, 2, "did you mean --points?", ""},
        {{"convert", "--model", "VZ99", "D1"}, 2, "`kxcpu help convert` lists its options", ""},
        {{"--json", "convert", "D100"}, 0, "", "{\"line\":1,\"input\":\"D100\""},
        {{"--model", "VA10", "--csv", "check", "D100"}, 0, "", "line,input,result"},
        {{"--points", "5", "size", "D1"}, 2, "--points is not an option of size", ""},
        {{"--json", "convert", "--csv", "D1"}, 2, "--json excludes --csv", ""},
        {{"--model", "VA10", "convert", "--model", "VA20", "D1"}, 2, "--model is given both before and after", ""},
        {{"convert", "--points", "-1000", "D100"}, 1, "", "0x01802005"},
        {{"convert", "--points", "abc", "D1"}, 2, "--points: a whole number from -2147483648 to 2147483647, not abc", ""},
        {{"convert", "D1", "--points"}, 2, "--points needs a value", ""},
        {{"convert", "-x", "D1"}, 2, "no option -x in convert", ""},
        {{"--", "convert", "D1"}, 2, "the command goes before --", ""},
        {{"help", "convert", "extra"}, 2, "help takes no argument extra", ""},
    };
    for (const auto& c : cases) {
        std::string command;
        for (const std::string& a : c.arguments) command += a + " ";
        const ProcessResult run = run_kxcpu(c.arguments);
        EXPECT_EQ(run.exit_status, c.status) << command << "\n" << run.out << run.err;
        if (c.err_part.empty()) {
            EXPECT_EQ(run.err, "") << command;
        } else {
            EXPECT_THAT(run.err, HasSubstr(c.err_part)) << command;
        }
        EXPECT_THAT(run.out, HasSubstr(c.out_part)) << command;
        for (const std::string& line : lines_of(run.err)) EXPECT_EQ(line.rfind("kxcpu: ", 0), 0u) << line;
    }
}

TEST(CliExitStatus, HelpForEverySubcommandAndVersion) {
    for (const char* command : {"convert", "check", "size", "text", "radix", "models", "info", "conform"}) {
        const ProcessResult run = run_kxcpu({command, "--help"});
        EXPECT_EQ(run.exit_status, 0) << command;
        EXPECT_THAT(run.out, HasSubstr("Usage: kxcpu " + std::string(command))) << command;
    }
}

// --version and info name the version of each part a run loads: kxcpu's own,
// the platform's, and what the plug-in and generator files carry.
TEST(CliVersions, EachPartAndItsFile) {
    const ProcessResult version = run_kxcpu({"--version"});
    EXPECT_EQ(version.exit_status, 0) << version.err;
    EXPECT_EQ(version.out.substr(0, version.out.find("\nplug-in")), "kxcpu " KXCPU_VERSION "\nplatform " KXCPU_VERSION);
    EXPECT_THAT(version.out, HasSubstr("\nplug-in " KXCPU_VERSION " (" + shown_path(KXCPU_TEST_PLUGIN) + ")\n"));
    EXPECT_THAT(version.out, HasSubstr("\ngenerator " KXCPU_VERSION " (" + shown_path(KXCPU_TEST_GENERATOR)));

    const json info = json::parse(run_kxcpu({"info", "--json"}).out);
    for (const char* item : {"/version", "/platform/version", "/plugin/version", "/generator/main/version"})
        EXPECT_EQ(info.value(json::json_pointer(item), json()), KXCPU_VERSION) << item;

    // A plug-in that is not found does not keep --version from answering.
    const ProcessResult lost = run_kxcpu({"--version"}, with_environment("KXCPU_PLUGIN", "/nonexistent/plugin.so"));
    EXPECT_EQ(lost.exit_status, 0);
    EXPECT_THAT(lost.out, HasSubstr("\nplug-in not found: "));
}

std::string file_contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// registry --write warns exactly when the InstallPath it writes is longer
// than the 127 characters the plug-in reads, and writes the file either way.
// (InstallTree holds its bytes to those cmake --install writes.)
TEST(CliRegistryWrite, WarnsOfAnInstallPathTooLongForThePlugin) {
    const kx::test::TempDir folder;
    const std::string file = (folder.path() / "kxcpu.reg").string();
    const std::string root = (folder.path() / "r").string();
    const ProcessResult probe = run_kxcpu({"registry", "--write", file, "--install-root", root});
    ASSERT_EQ(probe.exit_status, 0) << probe.err;
    // The InstallPath of a root of n characters has n + (what the layout adds).
    // (Read and closed: Windows replaces no file that is held open.)
    const std::string reg = kx::test::reg_file_text(file_contents(file));
    const std::size_t at = reg.find("\"InstallPath\"=\"") + 15;
    std::string install_path = reg.substr(at, reg.find('"', at) - at);
    for (std::size_t escape = install_path.find("\\\\"); escape != std::string::npos;
         escape = install_path.find("\\\\", escape + 1))
        install_path.erase(escape, 1);
    const std::size_t added = install_path.size() - root.size();
    for (const std::size_t length : {std::size_t{127}, std::size_t{128}}) {
        const std::string long_root = root + std::string(length - added - root.size(), 'd');
        const ProcessResult run = run_kxcpu({"registry", "--write", file, "--install-root", long_root});
        EXPECT_EQ(run.exit_status, 0) << length << run.err;
        EXPECT_EQ(run.err.find("but the plug-in reads at most 127") != std::string::npos, length > 127)
            << length << "\n" << run.err;
    }
}

// A fragment beside the registry file replaces a value of it, and info says
// which file each value came from.
TEST(CliInfo, NamesTheFileOrFragmentOfEachValue) {
    const kx::test::TempDir folder;
    std::ifstream original(KXCPU_TEST_REGISTRY, std::ios::binary);
    const std::string registry = folder.write("kxcpu.reg", std::string((std::istreambuf_iterator<char>(original)),
                                                                       std::istreambuf_iterator<char>()));
    std::filesystem::create_directory(folder.path() / "kxcpu.reg.d");
    const std::string fragment = folder.write("kxcpu.reg.d/50-tl.reg",
                                              "Windows Registry Editor Version 5.00\n\n"
                                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\CodeGeneratorWTL]\n"
                                              "\"CodeGeneratorName\"=\"libother.so\"\n");
    const json info = json::parse(run_kxcpu({"info", "--json", "--registry", registry}).out);
    const json& generators = info.at("generator");
    EXPECT_EQ(shown_path(generators.at("main").at("file")), shown_path(registry));
    EXPECT_EQ(shown_path(generators.at("TL").at("file")), shown_path(fragment));
    EXPECT_EQ(shown_path(info.at("install_path_file")), shown_path(registry));
    EXPECT_THAT(generators.at("TL").at("path").get<std::string>(), HasSubstr("libother.so"));
}

// --generator names a library of one's own under every key, --pkt and --tl
// one apart; a path is not a name.
TEST(CliRegistryWrite, NamesTheGeneratorOfEachKey) {
    const kx::test::TempDir folder;
    const std::string file = (folder.path() / "kxcpu.reg").string();
    const ProcessResult run = run_kxcpu({"registry", "--write", file, "--install-root", folder.path().string(),
                                         "--generator", "libmine.so", "--tl", "libmine_tl.so"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("libmine_tl.so does not exist"));
    std::ifstream written(file, std::ios::binary);
    std::string reg((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    if (reg.starts_with("\xFF\xFE")) {  // UTF-16LE on Windows: the text is ASCII
        std::string narrow;
        for (std::size_t i = 2; i < reg.size(); i += 2) narrow += reg[i];
        reg = narrow;
    }
    reg.erase(std::remove(reg.begin(), reg.end(), '\r'), reg.end());
    for (const auto& [key, name] : {std::pair{"CodeGeneratorW]", "libmine.so"}, std::pair{"CodeGeneratorWPKT]", "libmine.so"},
                                    std::pair{"CodeGeneratorWTL]", "libmine_tl.so"}})
        EXPECT_THAT(reg, HasSubstr(std::string(key) + "\n\"CodeGeneratorName\"=\"" + name + "\"")) << key;
    for (const char* name : {"sub/libmine.so", "..", "a\\b.dll"})
        EXPECT_EQ(run_kxcpu({"registry", "--write", file, "--generator", name}).exit_status, 2) << name;
}

// A file kxcpu writes is replaced whole or not at all: when the run fails
// half-way, the file is as it was and no temporary file is left beside it.
TEST(CliWrittenFiles, ReplacedWholeOrNotAtAll) {
    const kx::test::TempDir folder;
    const std::filesystem::path rows = folder.path() / "rows.csv";
    const std::filesystem::path registry = folder.path() / "kxcpu.reg";
    std::ofstream(rows, std::ios::binary) << "kept\n";
    std::ofstream(registry, std::ios::binary) << "a working registry\n";

    const ProcessResult written = run_kxcpu({"convert", "--csv", "-o", rows.string(), "D100", "#D1"});
    EXPECT_EQ(written.exit_status, 1) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(file_contents(rows).substr(0, 20), "line,input,result,re");

    // Reading --input fails after a row: the rows are not written, the file is kept.
    std::ofstream(rows, std::ios::binary) << "kept\n";
    const ProcessResult failed =
        run_kxcpu({"convert", "--csv", "-o", rows.string(), "D100", "-i", folder.path().string()});
    EXPECT_EQ(failed.exit_status, 2);
    EXPECT_EQ(file_contents(rows), "kept\n");
#ifdef KXCPU_TEST_SHELL
    // A file size limit of one or two KiB refuses the registry's bytes (but
    // not the message): a tree with a long name makes them longer.
    const std::string name(240, 'r');
    const std::string root = (folder.path() / name / name / name / name / name).string();
    const ProcessResult limited = kx::test::run_child(
        KXCPU_TEST_SHELL, {"-c", "trap '' XFSZ; ulimit -f 2; \"$0\" registry --write \"$1\" --install-root \"$2\"",
                           KXCPU_TEST_BINARY, registry.string(), root});
    EXPECT_EQ(limited.exit_status, 2) << limited.err;
    EXPECT_THAT(limited.err, HasSubstr("cannot be written"));
    EXPECT_EQ(file_contents(registry), "a working registry\n");
#endif
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";
}

TEST(CliOutputOptions, NoHeaderAndOnlyFailures) {
    const ProcessResult csv = run_kxcpu({"convert", "--csv", "--no-header", "--only-failures", "D100", "#D1", "M0"});
    EXPECT_EQ(csv.exit_status, 1);
    const std::vector<std::string> lines = lines_of(csv.out);
    ASSERT_EQ(lines.size(), 1u) << csv.out;
    EXPECT_TRUE(lines[0].starts_with("2,#D1,0x01802001,")) << lines[0];
    const ProcessResult table = run_kxcpu({"check", "--no-header", "D100"});
    EXPECT_EQ(table.exit_status, 0);
    EXPECT_EQ(lines_of(table.out).size(), 1u);
    EXPECT_THAT(table.out, Not(HasSubstr("LINE")));
    const ProcessResult none = run_kxcpu({"convert", "--json", "--only-failures", "D100"});
    EXPECT_EQ(none.exit_status, 0);
    EXPECT_EQ(none.out, "");
}

// examples/minimal_generator, registered by the .reg file its build writes:
// kxcpu converts with it and names its version.
TEST(CliExamples, TheMinimalGeneratorThroughItsRegistryFile) {
    const ProcessResult check = run_kxcpu({"check", "--json", "--registry", KXCPU_TEST_MINIMAL_REGISTRY, "D100", "x1a0", "ZR10"});
    EXPECT_EQ(check.exit_status, 1) << check.err;
    const std::vector<json> rows = json_rows(check.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("result_text"), "D");
    EXPECT_EQ(rows[1].at("radix"), 16);
    EXPECT_EQ(rows[2].at("result"), "0x01802001");
    // Its grammar is its own: the meaning names none of the reference's forms.
    EXPECT_THAT(rows[2].at("meaning").get<std::string>(), HasSubstr("the code generator library in use"));

    const ProcessResult version = run_kxcpu({"--version"}, with_environment("KX_REGISTRY", KXCPU_TEST_MINIMAL_REGISTRY));
    EXPECT_THAT(version.out, HasSubstr("\ngenerator 1.0.0 ("));
}

// Help and the version go through the C++ stream, whose failure shows only
// when it is flushed; a full device refuses the write.
TEST(CliExitStatus, HelpThatCannotBeWrittenFails) {
#ifndef KXCPU_TEST_FULL_DEVICE
    GTEST_SKIP() << "no full device on this system";
#else
    for (const char* arguments : {"--help", "--version", "convert --help"}) {
        // After -c and its script the shell takes the next argument as $0, so the path of the
        // binary needs no quoting inside the script. The arguments stand unquoted there, which
        // lets convert --help split into two words.
        const ProcessResult run = kx::test::run_child(
            KXCPU_TEST_SHELL,
            {"-c", std::string("\"$0\" ") + arguments + " >" KXCPU_TEST_FULL_DEVICE, KXCPU_TEST_BINARY});
        EXPECT_EQ(run.exit_status, 2) << arguments;
        EXPECT_THAT(run.err, HasSubstr("kxcpu: writing the output failed")) << arguments;
    }
#endif
}

// Memory may run out anywhere in a run, also before main (CLI11 builds its
// validators while the program is initialised) and in main's copy of the
// arguments: each such run ends with kxcpu's one message and status 2, or
// gives the answer of a run with memory to spare. Every allocation of the
// program's start fails in turn, then every 40th of the rest (the in-process
// KxcpuAllocationFailure tests take each of those).
TEST(CliOutOfMemory, FromTheStartOfTheProcess) {
#ifndef KXCPU_TEST_FAILING_NEW
    GTEST_SKIP() << "no preloaded operator new on this system";
#else
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"convert", "D100"},
                                                     std::vector<std::string>{"info"}}) {
        const ProcessResult reference = run_kxcpu(arguments);
        ASSERT_EQ(reference.exit_status, 0) << reference.err;
        for (long n = 0;; n += n < 200 ? 1 : 40) {
            ProcessOptions options = with_environment("LD_PRELOAD", KXCPU_TEST_FAILING_NEW);
            options.environment.emplace_back("KX_FAIL_NEW", std::to_string(n));
            const ProcessResult run = run_kxcpu(arguments, options);
            if (run.exit_status == 0 && run.out == reference.out) break;
            EXPECT_EQ(run.exit_status, 2) << arguments[0] << ", allocation " << n << ": " << run.err;
            // Past the start, the plug-in may be the one that ran out, and say so its way.
            if (n < 200)
                EXPECT_EQ(run.err, "kxcpu: out of memory\n") << arguments[0] << ", allocation " << n;
            else
                EXPECT_THAT(run.err, AllOf(StartsWith("kxcpu: "), HasSubstr("memory"), EndsWith("\n")))
                    << arguments[0] << ", allocation " << n;
            if (HasFailure()) return;
        }
    }
#endif
}

// ---- Set-up errors: what was looked for, and how to fix it -------------------------------

TEST(CliSetupErrors, MissingPlugin) {
    // The message has to name both the path that was tried and the option it came from, so the
    // user knows what to correct.
    const ProcessResult named = run_kxcpu({"convert", "--plugin", "/nonexistent/libKXCPU_PLC_VA.so", "D1"});
    EXPECT_EQ(named.exit_status, 2);
    EXPECT_THAT(named.err, HasSubstr("/nonexistent/libKXCPU_PLC_VA.so"));
    EXPECT_THAT(named.err, HasSubstr("--plugin"));
    EXPECT_EQ(named.out, "");

    const ProcessResult from_environment =
        run_kxcpu({"convert", "D1"}, with_environment("KXCPU_PLUGIN", "/nonexistent/plugin.so"));
    EXPECT_EQ(from_environment.exit_status, 2);
    // A path taken from the environment is reported with the name of its variable, since the user
    // did not type it in this command.
    EXPECT_THAT(from_environment.err, HasSubstr("KXCPU_PLUGIN"));

    // This file carries the plug-in's name and exists, so the run gets past the search and fails
    // while loading, with another message.
    const TemporaryFile not_a_library("just text\n", "libKXCPU_PLC_VA.so");
    const ProcessResult unloadable = run_kxcpu({"convert", "--plugin", not_a_library.path(), "D1"});
    EXPECT_EQ(unloadable.exit_status, 2);
    EXPECT_THAT(unloadable.err, HasSubstr("cannot be loaded"));
}

TEST(CliSetupErrors, PluginThatIsNotThePlugin) {
    const ProcessResult handshake = run_kxcpu({"convert", "--plugin", KXCPU_TEST_BAD_HANDSHAKE_PLUGIN, "D1"});
    EXPECT_EQ(handshake.exit_status, 2);
    EXPECT_THAT(handshake.err, HasSubstr("handshake"));
    // The number is shown so that a plug-in that loads but does not answer the handshake can be
    // told from one that cannot be loaded.
    EXPECT_THAT(handshake.err, HasSubstr("0x4B580001"));
    EXPECT_EQ(handshake.out, "");

    // This plug-in lacks an export that a plain convert would not ask for by name; the exports are
    // checked when it is loaded, and the message names the absent one.
    const ProcessResult lacking = run_kxcpu({"convert", "--plugin", KXCPU_TEST_MISSING_EXPORT_PLUGIN, "D1"});
    EXPECT_EQ(lacking.exit_status, 2);
    EXPECT_THAT(lacking.err, HasSubstr("DeviceCheckConvertNoRangeCheckEX"));
}

TEST(CliSetupErrors, MissingRegistryOrGenerator) {
    const ProcessResult named = run_kxcpu({"convert", "--registry", "/nonexistent/kxcpu.reg", "D1"});
    EXPECT_EQ(named.exit_status, 2);
    EXPECT_THAT(named.err, HasSubstr("/nonexistent/kxcpu.reg"));

    const ProcessResult from_environment =
        run_kxcpu({"convert", "D1"}, with_environment("KX_REGISTRY", "/nonexistent/other.reg"));
    EXPECT_EQ(from_environment.exit_status, 2);
    EXPECT_THAT(from_environment.err, HasSubstr("/nonexistent/other.reg"));
    EXPECT_THAT(from_environment.err, HasSubstr("KX_REGISTRY"));

    const std::string header = "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\CurrentVersion]\n"
                               "\"InstallPath\"=\"/nonexistent/\"\n\n";
    const TemporaryFile without_key(header);
    const ProcessResult no_key = run_kxcpu({"convert", "--registry", without_key.path(), "D1"});
    EXPECT_EQ(no_key.exit_status, 2);
    EXPECT_THAT(no_key.err, HasSubstr("CodeGeneratorW"));
    // info prints its report all the same, and says by its status that the set-up is not complete.
    const ProcessResult info = run_kxcpu({"info", "--registry", without_key.path()});
    EXPECT_EQ(info.exit_status, 2);
    EXPECT_THAT(info.out, HasSubstr("registry.status"));
    // The suggested fix writes a new file, never over the user's.
    EXPECT_THAT(no_key.err, HasSubstr("registry --write " + without_key.path() + "-generated.reg"));
    EXPECT_THAT(no_key.err, Not(HasSubstr("registry --write " + without_key.path() + "`")));

    const TemporaryFile missing_file(header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\CodeGeneratorW]\n"
                                              "\"CodeGeneratorName\"=\"" KXCPU_TEST_GENERATOR_NAME "\"\n");
    const ProcessResult no_file = run_kxcpu({"convert", "--registry", missing_file.path(), "D1"});
    EXPECT_EQ(no_file.exit_status, 2);
    EXPECT_THAT(no_file.err, HasSubstr(shown_path("/nonexistent/CodeGenerator/" KXCPU_TEST_GENERATOR_NAME)));

    // RadixConvert needs no generator.
    EXPECT_EQ(run_kxcpu({"radix", "--registry", missing_file.path(), "12"}).exit_status, 0);
}

// A file named on the command line is read up to a limit: a larger one, or a
// device that never ends, is refused with the limit named.
TEST(CliSetupErrors, FilesLargerThanKxcpuReadsAreRefused) {
    // 16777217 bytes, one more than 16 MiB, so this is the smallest file that has to be refused.
    const TemporaryFile large(std::string(16 * 1024 * 1024 + 1, ';'));
    std::vector<std::string> files = {large.path()};
#ifdef KXCPU_TEST_ENDLESS_FILE
    // A device has no size to ask for beforehand, so the limit must also hold while reading;
    // otherwise this run would not end.
    files.push_back(KXCPU_TEST_ENDLESS_FILE);
#endif
    for (const std::string& file : files) {
        // Both options name a file that is read whole, and both keep to the same limit.
        for (const char* option : {"--registry", "--parameters"}) {
            const ProcessResult run = run_kxcpu({"convert", option, file, "D1"});
            EXPECT_EQ(run.exit_status, 2) << option << " " << file;
            EXPECT_THAT(run.err, HasSubstr(file + " is larger than the 16 MiB")) << option;
            EXPECT_EQ(run.out, "");
        }
    }
}

// A broken line, or values above any section, are skipped by the reader;
// kxcpu names them with their file and line where a value is missing.
TEST(CliSetupErrors, SkippedRegistryLinesAreNamed) {
    const TemporaryFile broken("Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\CurrentVersion]\n"
                               "\"InstallPath\"=\"/nowhere/\n",
                               "broken.reg");
    const ProcessResult convert = run_kxcpu({"convert", "--registry", broken.path(), "D1"});
    EXPECT_EQ(convert.exit_status, 2);
    EXPECT_THAT(convert.err, HasSubstr("InstallPath"));
    EXPECT_THAT(convert.err, HasSubstr("kxcpu: " + broken.path() + ":4: skipped: a string without its closing quote"));
    const ProcessResult info = run_kxcpu({"info", "--json", "--registry", broken.path()});
    EXPECT_EQ(json::parse(info.out).at("registry").at("skipped"), "line 4: a string without its closing quote");

    const TemporaryFile headless("\"InstallPath\"=\"/nowhere/\"\n", "headless.reg");
    const ProcessResult no_section = run_kxcpu({"convert", "--registry", headless.path(), "D1"});
    EXPECT_EQ(no_section.exit_status, 2);
    EXPECT_THAT(no_section.err, HasSubstr(headless.path() + ":1: skipped: a value above the first section"));
}

// A registry naming the reference generator under every key: InstallPath as
// .reg data, the main and TL names as given.
std::string registry_naming(const std::string& install_path_data, const std::string& main_name,
                            const std::string& tl_name) {
    // The main and TL names are quoted and escaped here, while install_path_data is inserted as it
    // is, so a caller can also pass hex data. The PKT key always gets the plain generator name.
    const std::string key = "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\";
    const std::string name = "]\n\"CodeGeneratorName\"=";
    return "Windows Registry Editor Version 5.00\n" + key + "CurrentVersion]\n\"InstallPath\"=" +
           install_path_data + "\n" + key + "CodeGeneratorW" + name + reg_string(main_name) + "\n" +
           key + "CodeGeneratorWPKT" + name + "\"" KXCPU_TEST_GENERATOR_NAME "\"\n" + key + "CodeGeneratorWTL" +
           name + reg_string(tl_name) + "\n";
}

// The registry is read as the plug-in reads it: InstallPath and the main and
// PKT names up to 127 characters, the TL name at any length.
TEST(CliSetupErrors, RegistryValuesAreReadAsThePluginReadsThem) {
    const std::filesystem::path library_folder =
        std::filesystem::path(KXCPU_TEST_GENERATOR).parent_path().parent_path();
    const std::string short_path = kx::test::short_install_path(library_folder);
    const std::string generator = KXCPU_TEST_GENERATOR_NAME;
    // Names that still name the generator: the backslashes become slashes.
    const auto padded = [&](std::size_t length) {
        return std::string(length - generator.size(), '\\') + generator;
    };
    constexpr const char* kTooLong = "longer than the 127 characters the plug-in reads";

    // An InstallPath that names the real folder in more than 127 characters.
    std::string deep = library_folder.string() + "/";
    while (deep.size() < 140) deep += "./";
    const TemporaryFile long_install(registry_naming(reg_string(deep + "\\"), generator, generator));
    const ProcessResult info = run_kxcpu({"info", "--registry", long_install.path()});
    EXPECT_EQ(info.exit_status, 2);
    EXPECT_THAT(info.out, HasSubstr(kTooLong));
    EXPECT_THAT(info.err, HasSubstr("InstallPath"));
    const ProcessResult convert = run_kxcpu({"convert", "--registry", long_install.path(), "D1"});
    EXPECT_EQ(convert.exit_status, 2);
    EXPECT_THAT(convert.err, HasSubstr(kTooLong));

    const TemporaryFile long_names(registry_naming(reg_string(short_path), padded(128), padded(300)));
    const ProcessResult main = run_kxcpu({"info", "--registry", long_names.path()});
    EXPECT_EQ(main.exit_status, 2);
    EXPECT_THAT(main.err, HasSubstr(kTooLong));
    EXPECT_THAT(main.err, HasSubstr("CodeGeneratorW\""));
    const ProcessResult tl =
        run_kxcpu({"convert", "--registry", long_names.path(), "--cpu-type", "0x1010", "D1"});
    EXPECT_EQ(tl.exit_status, 2) << "discovery ended at the main name";
    const TemporaryFile long_tl(registry_naming(reg_string(short_path), padded(127), padded(300)));
    const ProcessResult read =
        run_kxcpu({"convert", "--registry", long_tl.path(), "--cpu-type", "0x1010", "D1"});
    EXPECT_EQ(read.exit_status, 0) << read.err;

    // An expandable string is taken as written, and the message says so.
    const TemporaryFile expandable(registry_naming(kx::test::reg_expand_string("%KX_LIBRARIES%/\\"), generator, generator));
    const ProcessResult unexpanded = run_kxcpu({"convert", "--registry", expandable.path(), "D1"});
    EXPECT_EQ(unexpanded.exit_status, 2);
    EXPECT_THAT(unexpanded.err, HasSubstr("whose variables are not expanded: the plug-in reads \"%KX_LIBRARIES%/\\\" as written"));

    // A string value of an odd number of bytes ends without a NUL: read up to
    // the bytes the registry wrote.
    const TemporaryFile odd(registry_naming("hex(1):2f,00,74", generator, generator));
    const ProcessResult odd_info = run_kxcpu({"info", "--json", "--registry", odd.path()});
    EXPECT_EQ(odd_info.exit_status, 2);
    EXPECT_EQ(json::parse(odd_info.out).at("install_path"), "/");
}

// ---- Input --------------------------------------------------------------------------------

TEST(CliInput, BadLinesAmongGoodOnesEachGetTheirOwnError) {
    std::string list = "D100\n"
                       "\n"
                       "# a comment, no row\n"
                       "D200\r\n"
                       "D2\r00\r\n"
                       "D\xFF"
                       "1\n";
    list += std::string("D3\0" "00\n", 6);
    list += std::string(2000, 'D') + "\n";
    list += "M16";  // the last line has no LF
    const TemporaryFile file(list);
    const ProcessResult run = run_kxcpu({"convert", "--json", "--input", file.path()});
    EXPECT_EQ(run.exit_status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<json> rows = json_rows(run.out);
    ASSERT_EQ(rows.size(), 7u);
    const struct {
        std::size_t line;
        const char* problem; // nullptr: reaches the plug-in and converts
    } expected[] = {{1, nullptr}, {4, nullptr}, {5, "CR"}, {6, "UTF-8"}, {7, "NUL"}, {8, "longer than 1024 bytes"},
                    {9, nullptr}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at("line"), expected[i].line);
        if (expected[i].problem == nullptr) {
            EXPECT_EQ(rows[i].at("result"), "0x00000000") << rows[i].dump();
        } else {
            EXPECT_TRUE(rows[i].at("result").is_null()) << rows[i].dump();
            EXPECT_THAT(rows[i].at("meaning").get<std::string>(), HasSubstr(expected[i].problem));
        }
    }
    EXPECT_EQ(rows[1].at("input"), "D200");
    EXPECT_EQ(rows[3].at("input"), "D\xEF\xBF\xBD" "1"); // shown with U+FFFD
    EXPECT_EQ(rows[5].at("input").get<std::string>().size(), 1024u);
}

// The lists engineers have: saved by a spreadsheet or PowerShell as UTF-16
// with CRLF, piped in without naming standard input, with blank and comment
// lines; each gives the rows a plain UTF-8 list gives.
TEST(CliInput, FilesFromOtherToolsGiveTheSameRows) {
    const std::string plain = "D100\nM0\n";
    const ProcessResult reference = run_kxcpu({"convert", "--csv", "--input", "-"}, with_input(plain));
    ASSERT_EQ(reference.exit_status, 0) << reference.err;
    const auto utf16 = [](const std::string& ascii, bool big_endian) {
        std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : ascii) bytes += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
        return bytes;
    };
    const struct {
        const char* name;
        std::string contents;
        std::vector<std::string> arguments;
    } cases[] = {
        {"CRLF", "D100\r\nM0\r\n", {"-i", "-"}},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + plain, {"-"}},
        {"UTF-16LE with CRLF", utf16("D100\r\nM0\r\n", false), {"-i", "-"}},
        {"UTF-16BE", utf16(plain, true), {"-i", "-"}},
        {"standard input without -", plain, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"convert", "--csv"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult run = run_kxcpu(arguments, with_input(c.contents));
        EXPECT_EQ(run.exit_status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, reference.out) << c.name;
    }
    // Through a file too, where the lines keep their numbers.
    const TemporaryFile file(utf16("# PLC 1\r\n\r\nD100\r\n", false));
    const ProcessResult numbered = run_kxcpu({"convert", "--json", "-i", file.path()});
    ASSERT_EQ(numbered.exit_status, 0) << numbered.err;
    EXPECT_THAT(numbered.out, HasSubstr(R"({"line":3,"input":"D100")"));
    const ProcessResult every = run_kxcpu({"convert", "--json", "--all-lines", "-i", file.path()});
    EXPECT_EQ(every.exit_status, 1) << every.err;
    EXPECT_EQ(json_rows(every.out).size(), 3u);
}

// An engineer's list with a tag column: the tag comes along in CSV and
// JSON, and the CSV output reads back through text.
TEST(CliInput, ACsvColumnAndTheColumnsBesideIt) {
    const TemporaryFile list("tag,device\nP1,D100\nP2,U3E0\\G10\n");
    const ProcessResult csv = run_kxcpu({"convert", "--csv", "--column", "device", "-i", list.path()});
    ASSERT_EQ(csv.exit_status, 0) << csv.err;
    const std::vector<std::string> lines = lines_of(csv.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].ends_with(",meaning,tag")) << lines[0];
    EXPECT_TRUE(lines[2].starts_with("3,U3E0\\G10,0x00000000,")) << lines[2];
    EXPECT_TRUE(lines[2].ends_with(",success,P2")) << lines[2];
    const std::vector<json> rows = json_rows(run_kxcpu({"convert", "--json", "--column", "2", "-i", list.path()}).out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("tag"), "P1");
    const ProcessResult back = run_kxcpu({"text", "--csv", "-"}, with_input(csv.out));
    EXPECT_EQ(back.exit_status, 0) << back.err;
    EXPECT_THAT(back.out, HasSubstr(",D100,success"));
    EXPECT_THAT(back.out, HasSubstr(",U3E0\\G10,success"));
}

TEST(CliInput, StandardInputAndArgumentsInOrder) {
    const ProcessResult run =
        run_kxcpu({"convert", "--json", "D100", "-", "M16"}, with_input("W10\nX20\n"));
    EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
    const std::vector<json> rows = json_rows(run.out);
    ASSERT_EQ(rows.size(), 4u);
    // The lines of standard input take the place of the dash, between the arguments before and
    // after it.
    const char* order[] = {"D100", "W10", "X20", "M16"};
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].at("input"), order[i]);

    const ProcessResult piped = run_kxcpu({"check", "--input", "-"}, with_input("D100\n"));
    EXPECT_EQ(piped.exit_status, 0) << piped.out << piped.err;
    // The header and one row.
    EXPECT_EQ(lines_of(piped.out).size(), 2u);
}

// When reading --input fails after rows were converted, they are written
// before the error ends the run, in every format (the table holds them back
// until a block is full).
TEST(CliInput, AFailedReadKeepsTheRowsBeforeIt) {
    const kx::test::TempDir directory;  // opens for reading, but its first read fails
    const struct {
        const char* format;
        std::size_t lines;  // a header and two rows, or two rows
    } cases[] = {{"--json", 2}, {"--csv", 3}, {nullptr, 3}};
    for (const auto& c : cases) {
        // The two designations come before -i, so both are converted by the time reading the
        // directory fails.
        std::vector<std::string> arguments = {"convert", "D100", "M16", "-i", directory.path().string()};
        if (c.format != nullptr) arguments.push_back(c.format);
        const ProcessResult run = run_kxcpu(arguments);
        // Where a directory cannot even be opened, the failure in the middle of the input that
        // this test needs does not occur.
        if (run.err.find("cannot be opened") != std::string::npos)
            GTEST_SKIP() << "this system does not open a directory for reading";
        // The failed read decides the status, although both rows before it were converted.
        EXPECT_EQ(run.exit_status, 2) << run.err;
        EXPECT_THAT(run.err, HasSubstr("failed"));
        const std::vector<std::string> lines = lines_of(run.out);
        ASSERT_EQ(lines.size(), c.lines) << run.out;
        // Counted from the end, so the same two lines serve the formats with a header and the one
        // without.
        EXPECT_THAT(lines[lines.size() - 2], HasSubstr("D100"));
        EXPECT_THAT(lines.back(), HasSubstr("M16"));
    }
}

TEST(CliInput, PrefixOptionSendsNumberAndTab) {
    const ProcessResult run = run_kxcpu({"check", "--json", "--prefix", "12", "D100", "J1\\W10"});
    EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
    const std::vector<json> rows = json_rows(run.out);
    ASSERT_EQ(rows.size(), 2u);
    // The option adds the number and a TAB to each designation, and the input column shows the
    // text as it was sent.
    EXPECT_EQ(rows[0].at("input"), "12\tD100");
    EXPECT_EQ(rows[0].at("result_text"), "12\tD");
    EXPECT_EQ(rows[1].at("result_text"), "12\tJ1\\W");
}

// ---- The other commands -----------------------------------------------------------------

TEST(CliCommands, ConvertKindsAndPointCount) {
    // ZR has no range: any point count fits; D has 12288 points by default.
    const ProcessResult cut = run_kxcpu({"convert", "--json", "--points", "100", "D12200"});
    EXPECT_EQ(cut.exit_status, 1) << cut.out << cut.err;
    const json row = json_rows(cut.out).at(0);
    EXPECT_EQ(row.at("result"), "0x01802005");
    // From D12200 up to the last point D12287 there are 12288 - 12200 = 88 points. The result
    // reports the shortage, and points says how many would fit.
    EXPECT_EQ(row.at("points"), 88);

    // Leaves out --ex with --detail, which kxcpu refuses as a usage error.
    for (const std::vector<std::string>& kind : {std::vector<std::string>{"--detail"}, {"--no-range-check"},
                                                 {"--detail", "--no-range-check"}, {"--ex"},
                                                 {"--ex", "--no-range-check"}}) {
        std::vector<std::string> arguments = {"convert", "--json"};
        arguments.insert(arguments.end(), kind.begin(), kind.end());
        arguments.push_back("D100");
        const ProcessResult run = run_kxcpu(arguments);
        EXPECT_EQ(run.exit_status, 0) << kind[0] << run.out << run.err;
        const json converted = json_rows(run.out).at(0);
        EXPECT_EQ(converted.at("device"), "D") << kind[0];
        // The flags belong to the records of --detail alone. Where --detail is used it stands
        // first in its list, so kind[0] tells the two groups apart.
        EXPECT_EQ(converted.contains("flags"), kind[0] == "--detail") << kind[0];
    }
}

// What the host sees of a failure: the outputs written before it, and a
// meaning that says which case it was and what to do.
// Each combination of options goes to its own operation, told apart by
// three lines: X1F, a bit device off a word boundary (only EX and the detail
// kinds take it); D99999, beyond D's range (only the variants without range
// checks take it); and K10, whose check-convert text only the detail
// conversion leaves empty. A convert of a detail kind fills the whole
// EDevCode (its "flags" column).
TEST(CliCommands, EachOptionGoesToItsOperation) {
    constexpr bool kOk = true, kRefused = false;
    const struct {
        std::vector<std::string> options;
        bool x1f, out_of_range;
        bool detail;
    } convert_cases[] = {
        {{}, kRefused, kRefused, false},                                  // DeviceConvert kind 0
        {{"--no-range-check"}, kRefused, kOk, false},                     // kind 10
        {{"--detail"}, kOk, kRefused, true},                              // kind 1
        {{"--detail", "--no-range-check"}, kOk, kOk, true},               // kind 11
        {{"--ex"}, kOk, kRefused, false},                                 // DeviceConvertEX kind 0
        {{"--ex", "--no-range-check"}, kOk, kOk, false},                  // DeviceConvertEX kind 10
    }, check_cases[] = {
        {{}, kRefused, kRefused, false},                                  // DeviceCheckConvert
        {{"--no-range-check"}, kRefused, kOk, false},                     // DeviceCheckConvertNoRangeCheck
        {{"--ex"}, kOk, kRefused, false},                                 // DeviceCheckConvertEX
        {{"--ex", "--no-range-check"}, kOk, kOk, false},                  // DeviceCheckConvertNoRangeCheckEX
        {{"--detail"}, kOk, kRefused, true},                              // DeviceCheckConvert, DetailFlag 1
        {{"--detail", "--no-range-check"}, kOk, kOk, true},               // the same without range checks
    };
    for (const char* command : {"convert", "check"}) {
        const bool convert = std::string(command) == "convert";
        for (const auto& c : convert ? std::span(convert_cases) : std::span(check_cases)) {
            std::vector<std::string> arguments = {command, "--json", "X1F", "D99999", "K10"};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            std::string name = command;
            for (const std::string& option : c.options) name += " " + option;
            const std::vector<json> rows = json_rows(run_kxcpu(arguments).out);
            ASSERT_EQ(rows.size(), 3u) << name;
            EXPECT_EQ(rows[0].at("result") == "0x00000000", c.x1f) << name << ": X1F";
            EXPECT_EQ(rows[1].at("result") == "0x00000000", c.out_of_range) << name << ": D99999";
            if (convert)
                EXPECT_EQ(rows[2].contains("flags"), c.detail) << name;
            else
                EXPECT_EQ(rows[2].at("result_text") == "", c.detail) << name << ": K10";
        }
    }
}

// What the host sees of a failure: the outputs written before it, and a
// meaning that says which case it was and what to do.
TEST(CliCommands, FailuresShowWhatWasWrittenAndWhatToDo) {
    // Expects a refused designation, hence status 1, and returns the first row of the output.
    const auto row_of = [](const std::vector<std::string>& arguments) {
        const ProcessResult run = run_kxcpu(arguments);
        EXPECT_EQ(run.exit_status, 1) << run.out << run.err;
        return json_rows(run.out).at(0);
    };
    // None of these addresses is a multiple of 16: X and B count in hex, so X1F is 31 and B1FF is
    // 511, while L100 and TS5 are decimal.
    for (const char* bit_device : {"X1F", "B1FF", "L100", "TS5"}) {
        const json row = row_of({"convert", "--json", bit_device});
        EXPECT_EQ(row.at("result"), "0x01802002") << bit_device;
        EXPECT_THAT(row.at("meaning").get<std::string>(), HasSubstr("multiple of 16; `--ex` accepts any address"));
        EXPECT_TRUE(row.at("access_size").is_null()) << "nothing is written on this path";
        EXPECT_EQ(run_kxcpu({"convert", "--ex", bit_device}).exit_status, 0) << bit_device;
    }
    const json cut = row_of({"convert", "--json", "--points", "12189", "D100"});
    // From D100 there are 12288 - 100 = 12188 points, so asking for 12189 is one too many. The
    // size, the address and the possible points are filled in before the refusal, but no record
    // is.
    EXPECT_EQ(cut.at("result"), "0x01802005");
    EXPECT_EQ(cut.at("access_size"), 2);
    EXPECT_EQ(cut.at("address_word"), "0x00000064");
    EXPECT_EQ(cut.at("points"), 12188);
    EXPECT_TRUE(cut.at("record").is_null());
    const json range = row_of({"check", "--json", "--device-points", "D=100", "D100"});
    EXPECT_THAT(range.at("meaning").get<std::string>(), HasSubstr("outside the device's range; --device-points"));
    // The device is known by the time its range is checked, so the access size is there while the
    // result text is not.
    EXPECT_EQ(range.at("access_size"), 2);
    EXPECT_TRUE(range.at("result_text").is_null());

    const json radix = row_of({"radix", "--json", "--radix", "16", "G"});
    EXPECT_THAT(radix.at("meaning").get<std::string>(), HasSubstr("not a hex digit"));
    const json size = row_of({"size", "--json", "3\tD100"});
    EXPECT_THAT(size.at("meaning").get<std::string>(), HasSubstr("size takes no number prefix"));
    const ProcessResult sized = run_kxcpu({"size", "--json", "D100"});
    // Printing a number here would mislead, since the record on the next line holds zeros where
    // 100 would stand.
    EXPECT_TRUE(json_rows(sized.out).at(0).at("device_number").is_null()) << "the operation does not return it";
    EXPECT_EQ(json_rows(sized.out).at(0).at("record"), "20 00 00000000 00000000");
}

TEST(CliCommands, SizeAndTextAndRadix) {
    const ProcessResult size = run_kxcpu({"size", "--json", "U3E0\\G10000"});
    EXPECT_EQ(size.exit_status, 0) << size.out << size.err;
    const json sized = json_rows(size.out).at(0);
    EXPECT_EQ(sized.at("device_code"), "0x23");
    EXPECT_EQ(sized.at("device_number"), 10000);

    // D100: code 0x20, no qualifier, number 100 (0x64) little-endian.
    const ProcessResult text = run_kxcpu({"text", "--json", "20 00 64000000 00000000", "zz"});
    // zz is not a record and makes the status 1, but the valid record before it is still
    // converted.
    EXPECT_EQ(text.exit_status, 1) << text.out << text.err;
    const std::vector<json> texts = json_rows(text.out);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].at("text"), "D100");
    EXPECT_THAT(texts[1].at("meaning").get<std::string>(), HasSubstr("hex digits"));

    const ProcessResult radix = run_kxcpu({"radix", "--json", "--radix", "16", "12A", "G"});
    EXPECT_EQ(radix.exit_status, 1);
    const std::vector<json> numbers = json_rows(radix.out);
    ASSERT_EQ(numbers.size(), 2u);
    // 12A in hex is 1 * 256 + 2 * 16 + 10 = 298.
    EXPECT_EQ(numbers[0].at("number"), 298);
    EXPECT_EQ(numbers[1].at("result"), "0x01802001");
    // A refused number is null and not 0, since 0 is also a valid result.
    EXPECT_TRUE(numbers[1].at("number").is_null());
}

TEST(CliCommands, ModelsAndInfo) {
    const std::vector<json> models = json_rows(run_kxcpu({"models", "--json"}).out);
    ASSERT_EQ(models.size(), 10u);
    EXPECT_EQ(models[0].at("model"), "VA");
    EXPECT_EQ(models[7].at("model"), "VN70");
    EXPECT_EQ(models[7].at("ext_file_register_block_limit"), 0);

    // One JSON object, dotted items nested.
    const auto info_of = [](const std::vector<std::string>& arguments) {
        const ProcessResult run = run_kxcpu(arguments);
        EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
        EXPECT_EQ(lines_of(run.out).size(), 1u);
        return json::parse(run.out);
    };
    const json info = info_of({"info", "--json"});
    EXPECT_EQ(info.at("plugin").at("path"), shown_path(KXCPU_TEST_PLUGIN));
    EXPECT_EQ(shown_path(info.at("registry").at("source")), shown_path(KXCPU_TEST_REGISTRY));
    EXPECT_EQ(info.at("generator").at("main").at("path"), shown_path(KXCPU_TEST_GENERATOR));
    EXPECT_EQ(info.at("generator").at("main").at("status"), "loads");
    EXPECT_EQ(info.at("selected_generator").at("name"), "main");
    EXPECT_EQ(info.at("selected_generator").at("status"), "in use by the CPU object");
    EXPECT_EQ(info.at("handshake").at("identify"), "answered");
    EXPECT_EQ(info.at("handshake").at("unknown_key"), "left the record alone");
    EXPECT_EQ(info.at("device_check_table_size"), 4); // no items: just the end marker
    EXPECT_EQ(info.at("nop_code"), "0x5D400000");
    EXPECT_EQ(info_of({"info", "--json", "--cpu-type", "0x210"}).at("selected_generator").at("name"), "PKT");
    EXPECT_EQ(info_of({"info", "--json", "--cpu-type", "4112"}).at("selected_generator").at("name"), "TL");
    EXPECT_EQ(info_of({"info", "--json", "--device-points", "D=100,M=16"}).at("device_check_table_size"),
              4 + 2 * (3 + 2 * 3));

    const ProcessResult failing = run_kxcpu({"info", "--plugin", KXCPU_TEST_BAD_HANDSHAKE_PLUGIN});
    EXPECT_EQ(failing.exit_status, 2);
    EXPECT_THAT(failing.out, HasSubstr("not answered"));
}

TEST(CliCommands, DevicePointsNarrowTheRange) {
    const ProcessResult run = run_kxcpu({"convert", "--json", "--device-points", "D=100", "D99", "D100"});
    EXPECT_EQ(run.exit_status, 1) << run.out << run.err;
    const std::vector<json> rows = json_rows(run.out);
    ASSERT_EQ(rows.size(), 2u);
    // 100 points are D0 to D99, so D99 is the last address accepted and D100 the first one
    // refused.
    EXPECT_EQ(rows[0].at("result"), "0x00000000");
    EXPECT_EQ(rows[1].at("result"), "0x01802002");
}

}  // namespace
}  // namespace kxcli::testing
