/*
 * Puts the same designations through two paths whose costs are to be compared. LineFile keeps its
 * lines both in memory and on disk: library_loop takes the vector and calls the plug-in directly,
 * while cli_batch takes the path and goes through kxcpu's reader, conversion and row output. Both
 * work on the PluginHost passed in, so loading the plug-in is part of neither.
 */
#include "cli_batches.hpp"

#include <fstream>
#include <random>

#include "batch.hpp"
#include "corpus.hpp"
#include "null_output.hpp"

namespace kxbench {
namespace {

// Narrows each UTF-16 unit to one char, which gives valid UTF-8 only for ASCII, as the corpus
// texts are.
std::string utf8_of(std::u16string_view ascii) { return {ascii.begin(), ascii.end()}; }

void convert_loop(const PluginHost& host, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        kx_wstr text = kx_wstr_from_utf8(line.c_str());
        EDevCode record;
        std::int32_t points = KXCPU_NONE;
        std::uint32_t access_size = 0;
        std::uint32_t address_word = 0;
        // The second word is the address of text, not text itself, and the later ones are
        // addresses of locals, so these must outlive the call.
        std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0,
                                                      reinterpret_cast<std::uintptr_t>(&text),
                                                      reinterpret_cast<std::uintptr_t>(&record),
                                                      reinterpret_cast<std::uintptr_t>(&points),
                                                      reinterpret_cast<std::uintptr_t>(&access_size),
                                                      reinterpret_cast<std::uintptr_t>(&address_word)};
        DeviceConvertRequest request{KXCPU_KIND_CONVERT, words};
        host.api().DeviceConvert(host.cpu(), &request);
        kx_wstr_release(text);
    }
}

void check_loop(const PluginHost& host, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        DeviceCheckConvertRequest request{kx_wstr_from_utf8(line.c_str()), static_cast<std::uint32_t>(KXCPU_NONE),
                                          0, nullptr, 0, 0, 0};
        host.api().DeviceCheckConvert(host.cpu(), &request);
        // This loop releases both the result of the call and the text made for it; skipping either
        // would leak a string per line.
        kx_wstr_release(request.ResultText);
        kx_wstr_release(request.Text);
    }
}

}  // namespace

LineFile::LineFile(std::size_t count) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("kxcpu-lines-" + std::to_string(random()) + ".txt");
    std::ofstream out(path_, std::ios::binary);
    for (std::size_t i = 0; i < count; ++i) {
        lines_.push_back(utf8_of(kCorpus[i % kCorpus.size()].text));
        out << lines_.back() << '\n';
    }
}

LineFile::~LineFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void library_loop(const PluginHost& host, CliCommand command, const std::vector<std::string>& lines) {
    if (command == CliCommand::Check)
        check_loop(host, lines);
    else
        convert_loop(host, lines);
}

void cli_batch(const PluginHost& host, CliCommand command, kxcli::OutputFormat format, const std::string& path) {
    // Conversion, input and output are made anew on each call, so their setup counts towards the
    // batch and the file is read from its start.
    const auto conversion = command == CliCommand::Check ? kxcli::make_check(host.session(), {})
                                                         : kxcli::make_convert(host.session(), {});
    kxcli::InputOptions input;
    input.input_file = path;
    kxcli::DesignationInput designations(input);
    kxcli::OutputBuffer out(null_output());
    kxcli::run_batch(*conversion, designations, format, out);
}

}  // namespace kxbench
