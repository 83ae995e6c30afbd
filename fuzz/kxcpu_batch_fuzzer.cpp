// Fuzzes kxcpu's input and batch: the input is a designation file. The line
// reader, with a buffer size from the input, must split it as a plain split
// of its text at LF does (CRLF line ends, a byte order mark dropped, UTF-16
// decoded, long lines cut and flagged); then the batch runs over its lines, given as arguments, with a
// command, a format and options from the input, through the plug-in and the
// reference code generator library, and must write one row for each line
// (JSON rows must parse, and tell their lines in order).
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "commands/batch.hpp"
#include "setup/cpu_session.hpp"
#include "input/designation_input.hpp"
#include "fuzz_files.hpp"
#include "input/line_reader.hpp"
#include "setup/models.hpp"
#include "output/output_buffer.hpp"
#include "setup/plugin_library.hpp"
#include "system/system.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// The plug-in loaded as kxcpu loads it, with one CPU object for the run.
struct Host {
    Host()
        : registry_chosen(kx_registry_use_file(KX_FUZZ_REGISTRY) == 0),
          plugin(KX_FUZZ_PLUGIN),
          session(plugin.api(), kxcli::kModels[0]) {
        require(registry_chosen);
        session.make_device_check_table({}, 0x201);
    }
    bool registry_chosen;
    kxcli::PluginLibrary plugin;
    kxcli::CpuSession session;
};

struct ExpectedLine {
    std::string text;
    bool too_long;
};

// The text a reader splits: after a UTF-8 byte order mark the bytes as they
// are; after a UTF-16 one (either order) their UTF-8, an unpaired surrogate
// in its three-byte form and an odd last byte as 0xFF.
std::string decoded(std::string_view bytes) {
    const bool little = bytes.starts_with("\xFF\xFE");
    if (!little && !bytes.starts_with("\xFE\xFF")) {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        return std::string(bytes);
    }
    std::vector<char32_t> units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(little ? a | b << 8 : a << 8 | b);
    }
    std::string text;
    const auto put = [&text](char32_t c) {
        if (c < 0x80) {
            text += static_cast<char>(c);
            return;
        }
        if (c < 0x800) {
            text += static_cast<char>(0xC0 | c >> 6);
        } else {
            if (c < 0x10000) {
                text += static_cast<char>(0xE0 | c >> 12);
            } else {
                text += static_cast<char>(0xF0 | c >> 18);
                text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            }
            text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        }
        text += static_cast<char>(0x80 | (c & 0x3F));
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            put(0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
        } else {
            put(unit);
        }
    }
    if (bytes.size() % 2 != 0) text += '\xFF';
    return text;
}

// The lines as a plain split of the decoded text at LF gives them, the CR of
// each line's end dropped.
std::vector<ExpectedLine> split_lines(std::string_view bytes) {
    std::vector<ExpectedLine> lines;
    const std::string text = decoded(bytes);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        const bool too_long = line.size() > kxcli::kMaxLineBytes;
        line = line.substr(0, kxcli::kMaxLineBytes);
        lines.push_back({std::string(line), too_long});
    }
    return lines;
}

void check_line_reader(const kx::fuzz::ScratchFile& file, std::string_view bytes, std::size_t buffer) {
    const std::vector<ExpectedLine> expected = split_lines(bytes);
    const int fd = kxcli::system::open_for_reading(file.name());
    require(fd >= 0);
    kxcli::LineReader reader(fd, "input", buffer);
    kxcli::Line line;
    std::size_t n = 0;
    while (reader.next(line)) {
        require(n < expected.size());
        require(line.number == n + 1);
        require(line.text == expected[n].text && line.too_long == expected[n].too_long);
        ++n;
    }
    require(n == expected.size());
    kxcli::system::close_file(fd);
}

std::unique_ptr<kxcli::Conversion> conversion_for(std::uint8_t choice, const kxcli::CpuSession& session) {
    kxcli::ConversionOptions options;
    options.detail = (choice & 8) != 0;
    options.ex = (choice & 16) != 0 && !options.detail;
    options.no_range_check = (choice & 32) != 0;
    options.points = (choice & 64) != 0 ? 100 : -1;
    switch (choice % 5) {
    case 0: return kxcli::make_convert(session, options);
    case 1: return kxcli::make_check(session, options);
    case 2: return kxcli::make_size(session);
    case 3: return kxcli::make_text(session);
    default: return kxcli::make_radix(session, 16);
    }
}

// One row per line, after the header of the table and of CSV, but for the
// lines that give none: `text` takes the header of a CSV table of kxcpu's
// (which names a "record" column) as no row of its own. A JSON row starts
// with the number of its line, so the numbers rise and skip only such
// lines; the first and the last row are parsed whole (parsing them all
// would cost more than the rest of a run).
void check_rows(kxcli::OutputFormat format, std::string_view output, std::size_t lines, std::size_t rowless) {
    const bool json = format == kxcli::OutputFormat::Json;
    constexpr std::string_view kLineKey = "{\"line\":";
    std::size_t rows = 0;
    std::size_t line = 0;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        require(end != std::string_view::npos);
        const std::string_view row = output.substr(0, end);
        output.remove_prefix(end + 1);
        ++rows;
        if (!json) continue;
        require(row.starts_with(kLineKey) && row.ends_with('}'));
        std::size_t number = 0;
        const char* digits = row.data() + kLineKey.size();
        const auto [after, error] = std::from_chars(digits, row.data() + row.size(), number);
        require(error == std::errc() && *after == ',' && number > line && number <= lines);
        line = number;
        if (rows == 1 || output.empty()) {
            const nlohmann::json parsed = nlohmann::json::parse(row, nullptr, false);
            require(parsed.is_object() && parsed.at("line") == number);
        }
    }
    const std::size_t header = json ? 0 : 1;
    require(rows <= lines + header && rows + rowless >= lines + header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Host host;
    static const kx::fuzz::ScratchFile input(".txt");
    static const kx::fuzz::ScratchFile output(".out");
    if (size < 2) return 0;
    // Byte 0: the command and its options; byte 1: the format and the reader's buffer.
    const std::uint8_t command = data[0];
    const std::uint8_t layout = data[1];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    input.write(data + 2, size - 2);
    check_line_reader(input, bytes, 2 * kxcli::kMaxLineBytes + 2 + (layout >> 2) * 37);

    const kxcli::OutputFormat formats[] = {kxcli::OutputFormat::Table, kxcli::OutputFormat::Json,
                                           kxcli::OutputFormat::Csv, kxcli::OutputFormat::Json};
    const kxcli::OutputFormat format = formats[layout & 3];
    const std::unique_ptr<kxcli::Conversion> conversion = conversion_for(command, host.session);
    kxcli::InputOptions options;
    for (const ExpectedLine& line : split_lines(bytes)) {
        // "-" would read standard input.
        if (line.text != "-") options.designations.push_back(line.too_long ? line.text + "+" : line.text);
    }
    kxcli::DesignationInput designations(options);
    const int fd = kxcli::system::open_for_writing(output.name());
    require(fd >= 0);
    {
        kxcli::OutputBuffer out(fd);
        const int status = kxcli::run_batch(*conversion, designations, format, out);
        require(status == 0 || status == 1);
    }
    kxcli::system::close_file(fd);
    std::size_t rowless = 0;
    if (command % 5 == 3)
        for (const std::string& line : options.designations) rowless += line.find("record") != std::string::npos;
    check_rows(format, output.read(), options.designations.size(), rowless);
    return 0;
}
