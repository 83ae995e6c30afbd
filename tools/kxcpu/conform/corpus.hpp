// The designations conform hands to a library: a built-in corpus that covers
// every row of the device name table, written plainly, with qualifiers, in
// the forms that take their qualifier's number from the number prefix, with
// suffixes and in lower case; and the lines of the user's --corpus file.
#ifndef KXCPU_CONFORM_CORPUS_HPP
#define KXCPU_CONFORM_CORPUS_HPP

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/device_name_table.hpp"

namespace kxcli::conform {

struct CorpusEntry {
    std::u16string text; // as the generator receives it: no number prefix, ER rewritten
    std::string shown;   // for the evidence
    // Built-in entries: the row of the device, and of the qualifier before the
    // backslash. File entries have neither.
    const kx::DeviceName* device = nullptr;
    const kx::DeviceName* qualifier = nullptr;
    bool qualifier_without_number = false; // U\G10: the number comes from the number prefix
};

// A line of the --corpus file that was not used, and why.
struct CorpusProblem {
    std::uint64_t line = 0;
    std::string reason;
};

struct Corpus {
    std::vector<CorpusEntry> entries; // the built-in ones, then the file's
    std::size_t built_in = 0;         // how many of them are built in
    std::vector<CorpusProblem> problems;
};

Corpus built_in_corpus();

// Appends the designations of a file, one per line, as a host would write
// them: a number prefix is split off and an ER address rewritten as the
// plug-in does before the generator sees them. Blank lines and lines that
// begin with '#' are passed over; a line the plug-in would refuse before the
// generator becomes a problem. Throws SetupError when the file cannot be read.
void add_corpus_file(Corpus& corpus, const std::string& path);

// The rows that name a device, and the three that name a qualifier (U, J and
// the BL before a backslash), in table order.
std::span<const kx::DeviceName* const> device_rows();
std::span<const kx::DeviceName* const> qualifier_rows();

// "D" for check names; "GV:" keeps its colon.
std::string row_name(const kx::DeviceName& row);

// The designation of a device's number, in the device's radix, with the
// qualifier the device needs (G and HG stand only behind U): D100, X1F, U0\G5.
std::u16string device_text(const kx::DeviceName& row, std::uint64_t number);

// The device codes that name constants: the plug-in's check-convert gives
// them the first character of the text.
bool is_constant_code(std::uint8_t code) noexcept;

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_CORPUS_HPP
