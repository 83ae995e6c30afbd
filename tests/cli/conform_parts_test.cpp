// The parts of kxcpu conform that judge what a library hands them: the reader
// of its symbol table (which must survive any file), the probes' transcript,
// the rows a check's observations add up to, the shown texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "conform/evidence.hpp"
#include "conform/generator_api.hpp"
#include "conform/library_symbols.hpp"
#include "conform/probe_protocol.hpp"
#include "conform/report.hpp"
#include "kxcpu_version.h"
#include "support/temp_dir.hpp"

namespace kxcli::conform {
namespace {

using ::testing::HasSubstr;

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector and no error.
std::vector<std::uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes its argument by value, so the caller's list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ConformSymbols, TheReferenceExportsTheEntryPointsAlone) {
    const ExportedSymbols symbols = read_exported_symbols(KXCPU_TEST_GENERATOR);
    ASSERT_TRUE(symbols.read) << symbols.why;
    EXPECT_EQ(sorted(symbols.names), sorted({std::begin(kEntryPointNames), std::end(kEntryPointNames)}));
#ifdef _WIN32
    EXPECT_EQ(symbols.format, sizeof(void*) == 8 ? "PE32+ (64-bit)" : "PE32 (32-bit)");
#else
    EXPECT_EQ(symbols.format, sizeof(void*) == 8 ? "ELF 64-bit" : "ELF 32-bit");
#endif
}

TEST(ConformSymbols, CppSymbolsAreRead) {
    const ExportedSymbols symbols = read_exported_symbols(KXCPU_TEST_FAKE_CONTROL);
    ASSERT_TRUE(symbols.read) << symbols.why;
    // The prefix is the Itanium C++ mangling of a name nested in a namespace: _ZN opens it and 7
    // is the length of fakegen. Names are thus expected as stored in the file, not demangled.
    EXPECT_TRUE(std::any_of(symbols.names.begin(), symbols.names.end(),
                            [](const std::string& name) { return name.starts_with("_ZN7fakegen"); }));
}

// Every cut of the file, and the header fields that say where things are set
// to values past its end: a reason, never a read outside the bytes.
TEST(ConformSymbols, ACutOrCorruptFileIsRefusedNotOverread) {
    const std::vector<std::uint8_t> file = bytes_of(KXCPU_TEST_GENERATOR);
    // The names in the undamaged file are the yardstick. A damaged copy may yield fewer of them,
    // but a name outside this list would come from misread bytes.
    const std::vector<std::string> all = read_elf_symbols(file).names;
    const auto read_within = [&](const std::vector<std::uint8_t>& bytes, const std::string& what) {
        const ExportedSymbols symbols = read_elf_symbols(bytes);
        // Success and reason exclude each other: a file that was read has an empty why, and a
        // refused one must say something.
        EXPECT_EQ(symbols.read, symbols.why.empty()) << what;
        for (const std::string& name : symbols.names)
            EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << what;
        return symbols.read;
    };
    // Cuts at each byte up to 128, which covers the ELF header, then at steps of 61 bytes to keep
    // the run short. The odd step makes the cuts fall at varying alignments.
    for (std::size_t size = 0; size < file.size(); size += size < 128 ? 1 : 61)
        read_within({file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)}, "cut at " + std::to_string(size));

    // e_shoff, e_shentsize and e_shnum; then the start, size, link and entry
    // size of every section header.
    const bool wide = file[4] == 2;
    // Width of an address or offset field: 8 bytes in a 64-bit file, 4 in a 32-bit one. The
    // offsets below are built from it, so one formula serves both layouts.
    const std::size_t word = wide ? 8 : 4;
    // In a 64-bit file these are offsets 40, 58 and 60; in a 32-bit file 32, 46 and 48.
    std::vector<std::pair<std::size_t, std::size_t>> fields = {{24 + 2 * word, word}, {24 + 3 * word + 10, 2}, {24 + 3 * word + 12, 2}};
    // Starts at zero because a 32-bit file fills only four of its eight bytes.
    std::uint64_t headers = 0;
    std::memcpy(&headers, file.data() + 24 + 2 * word, word);
    // Put together from single bytes, low byte first, as a little-endian file stores them.
    const std::uint16_t header_size = static_cast<std::uint16_t>(file[24 + 3 * word + 10] | file[24 + 3 * word + 11] << 8);
    const std::uint16_t count = static_cast<std::uint16_t>(file[24 + 3 * word + 12] | file[24 + 3 * word + 13] << 8);
    for (std::size_t i = 0; i < count; ++i) {
        // Skips the name, type, flags and address of section header i to reach its file offset
        // field: 24 bytes in a 64-bit file, 16 in a 32-bit one. The size, link and entry size are
        // then placed relative to it.
        const std::size_t at = headers + i * header_size + 8 + 2 * word;
        fields.insert(fields.end(), {{at, word}, {at + word, word}, {at + 2 * word, 4}, {at + 2 * word + 8 + word, word}});
    }
    for (const auto& [offset, width] : fields) {
        // A fresh copy for each field, so that one field at a time is wrong and a failure points
        // to it by its offset.
        std::vector<std::uint8_t> corrupt = file;
        std::memset(corrupt.data() + offset, 0xFF, width);
        read_within(corrupt, "0xFF at " + std::to_string(offset));
    }
    // The other damaged fields may belong to a section the reader does not need, so their result
    // is left open. With the table of section headers itself out of reach, the read must be
    // refused.
    std::vector<std::uint8_t> no_headers = file;
    std::memset(no_headers.data() + 24 + 2 * word, 0xFF, word);
    EXPECT_FALSE(read_within(no_headers, "section headers past the end"));
}

TEST(ConformSymbols, OtherFilesSayWhatTheyAre) {
    const struct {
        std::string bytes;
        const char* why;
    } cases[] = {{"MZ\x90", "PE"}, {"#!/bin/sh\n", "neither an ELF nor a PE file"}, {"\x7F" "ELF\x09\x01", "class"}};
    const kx::test::TempDir folder;
    for (const auto& c : cases) {
        const ExportedSymbols symbols = read_exported_symbols(folder.write("symbols_file", c.bytes));
        EXPECT_FALSE(symbols.read);
        EXPECT_THAT(symbols.why, HasSubstr(c.why));
    }
    EXPECT_FALSE(read_exported_symbols("/nonexistent/lib.so").read);
}

TEST(LibraryVersion, TheReferenceCarriesItsVersionAndAGeneratorWithoutOneHasNone) {
    EXPECT_EQ(read_library_version(KXCPU_TEST_GENERATOR), KXCPU_VERSION);
    EXPECT_EQ(read_library_version(KXCPU_TEST_PLUGIN), KXCPU_VERSION);
    EXPECT_EQ(read_library_version(KXCPU_TEST_FAKE_MAIN), std::nullopt);
    EXPECT_EQ(read_library_version("/nonexistent/lib.so"), std::nullopt);
}

// Every cut of the file: the version or nothing, never a read outside the
// bytes (the sanitizer build would say so).
TEST(LibraryVersion, ACutFileGivesTheVersionOrNothing) {
    const std::vector<std::uint8_t> file = bytes_of(KXCPU_TEST_GENERATOR);
    const std::span<const std::uint8_t> whole(file);
    // The first byte of the ELF magic picks the reader once, from the whole file, since a very
    // short cut no longer shows its format.
    const bool elf = file.size() > 4 && file[0] == 0x7F;
    for (std::size_t size = 0; size < file.size(); size += size < 1024 ? 1 : 509) {
        const std::span<const std::uint8_t> cut = whole.first(size);
        const std::optional<std::string> version = elf ? read_elf_version(cut) : read_pe_version(cut);
        // An absent version is replaced by the expected one and passes, so only a wrong or
        // shortened version string fails.
        EXPECT_EQ(version.value_or(KXCPU_VERSION), KXCPU_VERSION) << "cut at " << size;
    }
    // Without this check a reader that found nothing in any file would pass the loop above.
    EXPECT_EQ(elf ? read_elf_version(whole) : read_pe_version(whole), KXCPU_VERSION);
}

TEST(ConformTranscript, FieldsSurviveTheirSeparatorsAndOnlyTheRunsLinesCount) {
    std::string text;
    ProbeWriter writer([&text](std::string_view bytes) { text += bytes; }, "t0ken");
    writer.begin(7, "text.round_trip", "D1\t\\ \n");
    writer.observe({Verdict::Fail, "text.round_trip", {"in\tput", "answer\\n", "expected\r", "note"}});
    writer.begin(8, "text.reverse_nul", "D2");
    writer.calling("ChangeEdevToTextcode");
    const std::string written = text;
    TranscriptReader reader("t0ken");
    // Fed in pieces, as a pipe hands them over.
    for (std::size_t at = 0; at < written.size(); at += 5) EXPECT_EQ(reader.feed(written.substr(at, 5)), written.substr(at, 5).find('\n') != std::string::npos) << at;
    // What a library writes: lines without the token, a forged end, an
    // overlong line, and a line cut off when the probe died.
    EXPECT_FALSE(reader.feed(".\n\t.\nt0ke\t.\nwrong\t.\n" + std::string(100000, 'x') + "\n"));
    EXPECT_FALSE(reader.feed("t0ken\t=\tfail\ttext.round_trip\tcut"));

    const Transcript transcript = reader.take();
    EXPECT_FALSE(transcript.finished);
    ASSERT_TRUE(transcript.last.has_value());
    EXPECT_EQ(transcript.last->case_index, 8u);
    EXPECT_EQ(transcript.last->check, "text.reverse_nul");
    EXPECT_EQ(transcript.last->call, "ChangeEdevToTextcode");
    ASSERT_EQ(transcript.observations.size(), 1u);
    const Observation& seen = transcript.observations[0];
    EXPECT_EQ(seen.verdict, Verdict::Fail);
    EXPECT_EQ(seen.evidence.input, "in\tput");
    EXPECT_EQ(seen.evidence.answer, "answer\\n");
    EXPECT_EQ(seen.evidence.expected, "expected\r");

    TranscriptReader ending("t0ken");
    text.clear();
    writer.fail_setup("out of memory");
    writer.finish();
    ending.feed(text);
    EXPECT_TRUE(ending.transcript().finished);
    EXPECT_EQ(ending.transcript().setup_error, "out of memory");
}

TEST(ConformReport, ARowIsItsWeightiestObservation) {
    Report report;
    report.declare("a");
    report.declare("unobserved");
    report.set_unobserved_note("unobserved", "why not");
    const auto add = [&](Verdict verdict, const char* check, const char* input) {
        report.add({verdict, check, {input, "", "", ""}});
    };
    add(Verdict::Unsupported, "a", "u");
    add(Verdict::Pass, "a", "p");
    add(Verdict::Fail, "a", "first failure");
    add(Verdict::Warn, "a", "w");
    add(Verdict::Fail, "a", "second failure");
    add(Verdict::Unsupported, "devices", "u1");
    add(Verdict::Pass, "device.D", "p");
    add(Verdict::Unsupported, "device.D", "u2");

    const std::vector<CheckRow> rows = report.rows();
    // The two declared checks come first in their order of declaration, then devices and device.D
    // in the order they were first observed.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].verdict, Verdict::Fail);
    EXPECT_EQ(rows[0].evidence.input, "first failure");
    // Five observations were added to a, but the unsupported one is not counted as checked. Of the
    // two failures the first supplies the evidence.
    EXPECT_EQ(rows[0].checked, 4u);
    EXPECT_EQ(rows[0].failed, 2u);
    EXPECT_EQ(rows[1].check, "unobserved");
    EXPECT_EQ(rows[1].verdict, Verdict::Skipped);
    EXPECT_EQ(rows[1].evidence.note, "why not");
    EXPECT_EQ(rows[2].verdict, Verdict::Unsupported);
    // For device.D the pass outweighs the later unsupported observation, so one accepted input is
    // enough for the row to pass.
    EXPECT_EQ(rows[3].verdict, Verdict::Pass);
    EXPECT_TRUE(report.failed());
}

TEST(ConformEvidence, TextsShowWhatCannotBePrinted) {
    EXPECT_EQ(shown_text(u"U3E0\\G10"), "U3E0\\G10");
    EXPECT_EQ(shown_text(u"5\tD\x01\xD800"), "5\\tD\\u0001\\uD800");
    // D83D and DE00 form a surrogate pair, U+1F600, and are written as its four UTF-8 bytes. The
    // DC00 after them has no partner and is shown as an escape.
    EXPECT_EQ(shown_text(u"\xD83D\xDE00\xDC00"), "\xF0\x9F\x98\x80\\uDC00");
    // After the limit of four units come an ellipsis and the full length, so a shortened text
    // cannot be taken for a whole one.
    EXPECT_EQ(shown_text(std::u16string(99, u'D'), 4), "DDDD\xE2\x80\xA6 (99 units)");
    const EDevCode record{0x20, 0, 100, 0, 0x0003, 2, 0, 5};
    // Fields of more than one byte are shown in little-endian order, as they lie in memory: 100 is
    // 0x64 and appears as 64000000, and 0x0003 appears as 0300.
    EXPECT_EQ(shown_record(record), "20 00 64000000 00000000 0300 0200 00 05");
}

}  // namespace
}  // namespace kxcli::conform
