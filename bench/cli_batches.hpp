// What the kxcpu-against-the-library programs run on the same lines: kxcpu's
// own batch (read and check the lines, convert, write the rows to the null
// device) and a plain loop that makes each line a host string, calls the
// operation and releases what it got.
#ifndef KXCPU_BENCH_CLI_BATCHES_HPP
#define KXCPU_BENCH_CLI_BATCHES_HPP

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "library_host.hpp"
#include "options.hpp"

namespace kxbench {

// The lines of the corpus, repeated, in a temporary file removed at the end.
class LineFile {
public:
    explicit LineFile(std::size_t count);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
    std::vector<std::string> lines_;
};

enum class CliCommand { Convert, Check };

struct CliFormat {
    const char* name;
    kxcli::OutputFormat format;
};
inline constexpr CliFormat kCliFormats[] = {{"table", kxcli::OutputFormat::Table},
                                            {"JSON", kxcli::OutputFormat::Json},
                                            {"CSV", kxcli::OutputFormat::Csv}};

// DeviceConvert kind 0 or DeviceCheckConvert of each line, as a host writes it.
void library_loop(const PluginHost& host, CliCommand command, const std::vector<std::string>& lines);

// kxcpu convert or check of the file, in the format, to the null device.
void cli_batch(const PluginHost& host, CliCommand command, kxcli::OutputFormat format, const std::string& path);

}  // namespace kxbench

#endif  // KXCPU_BENCH_CLI_BATCHES_HPP
