#include "conform/corpus.hpp"

#include <algorithm>
#include <array>
#include <fstream>

#include "conform/evidence.hpp"
#include "input/designation_input.hpp"
#include "exit_status.hpp"
#include "kxplatform.hpp"
#include "input/line_reader.hpp"
#include "series/rules_shared_with_tools.hpp"

namespace kxcli::conform {
namespace {

constexpr std::uint8_t kModule = 0xD0;  // U
constexpr std::uint8_t kNetwork = 0xD1; // J
constexpr std::uint8_t kBlock = 0xD2;   // BL before a backslash

bool is_qualifier(const kx::DeviceName& row) {
    // Only the low byte of the code tells the qualifiers apart; the higher bits are ignored.
    const auto code = static_cast<std::uint8_t>(row.code & 0xFF);
    return code == kModule || code == kNetwork || code == kBlock;
}

template <bool Qualifiers>
std::vector<const kx::DeviceName*> rows_where() {
    std::vector<const kx::DeviceName*> rows;
    for (const kx::DeviceName& row : kx::kDeviceNameTable) {
        // A row whose low byte is zero ends the table, and nothing after it is read.
        if ((row.code & 0xFF) == 0) break;
        if (is_qualifier(row) == Qualifiers) rows.push_back(&row);
    }
    return rows;
}

// Takes digits from the lowest up and puts each in front. In radix 16, 1000 gives 8, then E, then
// 3: "3E8". The loop tests at its end so that 0 gives "0" and not an empty text.
std::u16string digits(std::uint64_t number, unsigned radix) {
    std::u16string text;
    do {
        const auto digit = static_cast<unsigned>(number % radix);
        text.insert(text.begin(), static_cast<char16_t>(digit < 10 ? u'0' + digit : u'A' + digit - 10));
        number /= radix;
    } while (number != 0);
    return text;
}

// Changes ASCII letters only, so digits, the backslash and the point stay as they are.
std::u16string lower(std::u16string text) {
    for (char16_t& unit : text)
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    return text;
}

// Widens byte by byte, which is right for ASCII text alone.
std::u16string ascii(std::string_view text) { return {text.begin(), text.end()}; }

bool needs_module(const kx::DeviceName& row) {
    const std::u16string_view name = row.name_view();
    return name == u"G" || name == u"HG";
}

bool on_network(const kx::DeviceName& row) {
    constexpr std::u16string_view kLinkDevices[] = {u"X", u"Y", u"B", u"W", u"SB", u"SW"};
    return std::ranges::find(kLinkDevices, row.name_view()) != std::end(kLinkDevices);
}

bool in_block(const kx::DeviceName& row) { return row.name_view() == u"S"; }

class Builder {
public:
    void add(std::u16string text, const kx::DeviceName* device, const kx::DeviceName* qualifier = nullptr,
             bool without_number = false) {
        // Made before the entry is put together, because text is moved from there and could no
        // longer be shown.
        std::string shown = shown_text(text);
        corpus_.entries.push_back({std::move(text), std::move(shown), device, qualifier, without_number});
    }
    // Moves the corpus out, so it must be the last call on a builder.
    Corpus take() { return std::move(corpus_); }

private:
    Corpus corpus_;
};

void add_device(Builder& corpus, const kx::DeviceName& row) {
    const std::u16string name(row.name_view());
    // Spells a value in the row's own radix: 16 becomes "16" in a decimal row and "10" in a
    // hexadecimal one.
    const auto number = [&](std::uint64_t n) { return digits(n, row.radix); };
    if (needs_module(row)) {
        const kx::DeviceName* module = kx::find_device_name(kModule);
        corpus.add(u"U3E0\\" + name + u"10", &row, module);
        corpus.add(u"U1F\\" + name + number(16), &row, module);
        corpus.add(u"U0\\" + name + u"0", &row, module);
        corpus.add(u"U3E0\\" + name + u"10000", &row, module);
        corpus.add(u"U3E0\\" + name + u"10.5", &row, module);
        corpus.add(u"U3E0\\" + name + u"10Z2", &row, module);
        corpus.add(lower(u"U3E0\\" + name + u"10"), &row, module);
        // The final true marks that no number stands between U and the backslash, so the entry
        // cannot be used without a number prefix.
        corpus.add(u"U\\" + name + u"10", &row, module, true);
        // Rows that need a module stop here, as the forms below would write them without one.
        return;
    }
    // From zero to the largest 32-bit value. A decimal row D gives D0, D16, D1000 and D4294967295;
    // a hexadecimal row X gives X0, X10, X3E8 and XFFFFFFFF.
    for (const std::uint64_t n : {0ull, 16ull, 1000ull, 0xFFFFFFFFull}) corpus.add(name + number(n), &row);
    corpus.add(lower(name + number(16)), &row);
    corpus.add(name + number(16) + u"Z2", &row);
    corpus.add(name + number(16) + u".5", &row);
    corpus.add(name + number(16) + u"Z2.5", &row);
    if (on_network(row)) {
        const kx::DeviceName* network = kx::find_device_name(kNetwork);
        corpus.add(u"J1\\" + name + number(16), &row, network);
        corpus.add(u"J4095\\" + name + u"0", &row, network);
        corpus.add(u"J\\" + name + number(16), &row, network, true);
    }
    if (in_block(row)) {
        const kx::DeviceName* block = kx::find_device_name(kBlock);
        corpus.add(u"BL1\\" + name + u"5", &row, block);
        corpus.add(u"BL\\" + name + u"5", &row, block, true);
    }
}

}  // namespace

std::span<const kx::DeviceName* const> device_rows() {
    // The static vector is filled at the first call and lives until the program ends, so the
    // returned span stays valid.
    static const std::vector<const kx::DeviceName*> rows = rows_where<false>();
    return rows;
}

std::span<const kx::DeviceName* const> qualifier_rows() {
    static const std::vector<const kx::DeviceName*> rows = rows_where<true>();
    return rows;
}

std::string row_name(const kx::DeviceName& row) {
    const std::u16string_view name = row.name_view();
    return {name.begin(), name.end()};
}

std::u16string device_text(const kx::DeviceName& row, std::uint64_t number) {
    const std::u16string text = std::u16string(row.name_view()) + digits(number, row.radix);
    return needs_module(row) ? u"U0\\" + text : text;
}

bool is_constant_code(std::uint8_t code) noexcept {
    // 0xA4 and 0xA5 lie between the accepted codes and give false.
    return (code >= 0xA0 && code <= 0xA3) || code == 0xA6 || code == 0xA7;
}

Corpus built_in_corpus() {
    Builder corpus;
    for (const kx::DeviceName* row : device_rows()) add_device(corpus, *row);
    // Numbers beyond 16 bits, which file registers write split.
    const kx::DeviceName* file_register = kx::find_device_name(0x27);
    const kx::DeviceName* extended_file_register = kx::find_device_name(0x28);
    corpus.add(u"R70000", file_register);
    corpus.add(u"ZR65541", extended_file_register);
    corpus.add(u"ZR2147483647", extended_file_register);
    // Constants: no row of the table.
    for (const char* text : {"K0", "K100", "K65535", "K70000", "K4294967295", "k100", "H1F", "H1FFFF",
                             "HFFFFFFFF", "h1f"})
        corpus.add(ascii(text), nullptr);
    Corpus built = corpus.take();
    built.built_in = built.entries.size();
    return built;
}

void add_corpus_file(Corpus& corpus, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SetupError("the corpus file " + path + " cannot be opened");
    std::uint64_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line.starts_with('#')) continue;
        const std::string_view problem = designation_problem(line, line.size() > kMaxLineBytes);
        if (!problem.empty()) {
            corpus.problems.push_back({number, std::string(problem)});
            continue;
        }
        const kx::WString text = kx::WString::from_utf8(line.c_str());
        const kx::series::PointCountSplitResult split = kx::series::split_point_count(text.view());
        kx::series::GeneratorText buffer;
        // The series object's limits; the models differ in them only for ER and ZR.
        const std::uint32_t prepared =
            kx::series::prepare_generator_text(split.rest, kx::series::kSeriesLimits, nullptr, buffer);
        if (prepared != 0) {
            corpus.problems.push_back({number, "the plug-in refuses it before the generator sees it (" +
                                                   shown_code(prepared) + ")"});
            continue;
        }
        std::u16string units(buffer.data());
        std::string shown = shown_text(text.view());
        corpus.entries.push_back({std::move(units), std::move(shown)});
    }
    if (in.bad()) throw SetupError("the corpus file " + path + " cannot be read");
}

}  // namespace kxcli::conform
