// kxcpu against a plain loop over the library, on the same million lines and
// in the same run: how many times the time of the loop a batch takes, per
// command and output format. For information; nothing here is a gate.
//     <build>/bin/kxcpu_cli_ratio [lines]
//
// The batch is kxcpu's own (run_batch: read and check the lines, convert,
// write the rows to the null device) on a file of the lines; the loop makes
// each line a host string, calls the operation and releases what it got.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "batch.hpp"
#include "corpus.hpp"
#include "library_host.hpp"
#include "null_output.hpp"

namespace kxbench {
namespace {

constexpr int kRounds = 5; // the fastest round counts

std::string utf8_of(std::u16string_view ascii) { return {ascii.begin(), ascii.end()}; }

double seconds_of(const std::function<void()>& run) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The lines of the corpus, repeated, in a temporary file removed at the end.
class LineFile {
public:
    explicit LineFile(std::size_t count) {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("kxcpu-lines-" + std::to_string(random()) + ".txt");
        std::ofstream out(path_, std::ios::binary);
        for (std::size_t i = 0; i < count; ++i) {
            lines_.push_back(utf8_of(kCorpus[i % kCorpus.size()].text));
            out << lines_.back() << '\n';
        }
    }
    ~LineFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
    std::vector<std::string> lines_;
};

// DeviceConvert kind 0 of each line, as a host writes it.
void convert_loop(const PluginHost& host, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        kx_wstr text = kx_wstr_from_utf8(line.c_str());
        EDevCode record;
        std::int32_t points = KXCPU_NONE;
        std::uint32_t access_size = 0;
        std::uint32_t address_word = 0;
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

// DeviceCheckConvert of each line.
void check_loop(const PluginHost& host, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        DeviceCheckConvertRequest request{kx_wstr_from_utf8(line.c_str()), static_cast<std::uint32_t>(KXCPU_NONE),
                                          0, nullptr, 0, 0, 0};
        host.api().DeviceCheckConvert(host.cpu(), &request);
        kx_wstr_release(request.ResultText);
        kx_wstr_release(request.Text);
    }
}

void batch(const PluginHost& host, bool check, kxcli::OutputFormat format, const std::string& path) {
    const auto conversion = check ? kxcli::make_check(host.session(), {}) : kxcli::make_convert(host.session(), {});
    kxcli::InputOptions input;
    input.input_file = path;
    kxcli::DesignationInput designations(input);
    kxcli::OutputBuffer out(null_output());
    kxcli::run_batch(*conversion, designations, format, out);
}

int run(std::size_t line_count) {
    const PluginHost host;
    const LineFile file(line_count);
    struct Format {
        const char* name;
        kxcli::OutputFormat format;
    };
    const Format formats[] = {{"table", kxcli::OutputFormat::Table},
                              {"JSON", kxcli::OutputFormat::Json},
                              {"CSV", kxcli::OutputFormat::Csv}};
    std::printf("kxcpu against a loop over the library, %zu lines of the corpus (fastest of %d rounds)\n",
                line_count, kRounds);
    std::printf("  %-8s %-6s %10s %10s %7s\n", "command", "format", "kxcpu (s)", "loop (s)", "ratio");
    for (const bool check : {false, true}) {
        const auto loop = [&] { check ? check_loop(host, file.lines()) : convert_loop(host, file.lines()); };
        for (const Format& format : formats) {
            // The loop again beside each format, so that both see the machine alike.
            const double loop_seconds = seconds_of(loop);
            const double cli = seconds_of([&] { batch(host, check, format.format, file.path()); });
            std::printf("  %-8s %-6s %10.3f %10.3f %7.2f\n", check ? "check" : "convert", format.name, cli,
                        loop_seconds, cli / loop_seconds);
        }
    }
    return 0;
}

}  // namespace
}  // namespace kxbench

int main(int argc, char** argv) {
    const std::size_t lines = argc > 1 ? std::stoul(argv[1]) : 1000000;
    return kxbench::run(lines);
}
