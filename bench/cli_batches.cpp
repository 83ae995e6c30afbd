#include "cli_batches.hpp"

#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

#include "commands/batch.hpp"
#include "corpus.hpp"

namespace kxbench {
namespace {

// Narrows each UTF-16 unit to one char, which gives valid UTF-8 only for ASCII, as the corpus
// texts are.
std::string utf8_of(std::u16string_view ascii) { return {ascii.begin(), ascii.end()}; }

std::unique_ptr<kxcli::Conversion> conversion_for(const PluginHost& host, CliCommand command) {
    return command == CliCommand::Check ? kxcli::make_check(host.session(), {})
                                        : kxcli::make_convert(host.session(), {});
}

struct File {
    explicit File(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {
        if (file == nullptr) throw std::runtime_error("cannot open " + path);
    }
    ~File() { std::fclose(file); }
    std::FILE* file;
};

}  // namespace

LineFile::LineFile(std::size_t count) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("kxcpu-lines-" + std::to_string(random()) + ".txt");
    std::ofstream out(path_, std::ios::binary);
    for (std::size_t i = 0; i < count; ++i) out << utf8_of(kCorpus[i % kCorpus.size()].text) << '\n';
}

LineFile::~LineFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

PlainBatch::PlainBatch(const PluginHost& host, CliCommand command, const CliFormat& format,
                       const std::string& path)
    : path_(path) {
    // kxcpu's meaning of each corpus line, and its device names.
    const auto conversion = conversion_for(host, command);
    for (const CorpusRow& corpus_row : kCorpus) {
        const std::string text = utf8_of(corpus_row.text);
        kxcli::Row row;
        row.clear(1, text);
        conversion->convert(text, row);
        meanings_.emplace_back(kxcli::cell_of(row, kxcli::Column::Meaning).text());
    }
    for (const std::string& meaning : meanings_) meaning_texts_.push_back(meaning.c_str());
    for (int code = 0; code < 256; ++code) names_.emplace_back(kxcli::device_name(static_cast<std::uint8_t>(code)));
    for (const std::string& name : names_) name_texts_.push_back(name.c_str());
    loop_.cpu = host.cpu();
    loop_.convert = host.api().DeviceConvert;
    loop_.check = host.api().DeviceCheckConvert;
    loop_.command = command == CliCommand::Check ? PLAIN_CHECK : PLAIN_CONVERT;
    loop_.format = format.plain_format;
    loop_.meanings = meaning_texts_.data();
    loop_.meaning_count = meaning_texts_.size();
    loop_.device_names = name_texts_.data();
    loop_.measure = 1;
    const File in(path_);
    if (plain_loop_run(&loop_, in.file, nullptr) != 0) throw std::runtime_error("the plain loop cannot read " + path);
    loop_.measure = 0;
}

void PlainBatch::run(std::FILE* out) {
    const File in(path_);
    if (plain_loop_run(&loop_, in.file, out) != 0) throw std::runtime_error("the plain loop cannot read " + path_);
    std::fflush(out);
}

void cli_batch(const PluginHost& host, CliCommand command, kxcli::OutputFormat format, const std::string& path,
               int fd) {
    const auto conversion = conversion_for(host, command);
    kxcli::InputOptions input;
    input.input_file = path;
    kxcli::DesignationInput designations(input);
    kxcli::OutputBuffer out(fd);
    kxcli::run_batch(*conversion, designations, format, out);
}

}  // namespace kxbench
