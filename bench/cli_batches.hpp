// What kxcpu's instruction gate runs on the same lines: kxcpu's own batch
// (read and check the lines, convert, write the rows) and the plain C loop
// of plain_loop.c, which writes the same bytes.
#ifndef KXCPU_BENCH_CLI_BATCHES_HPP
#define KXCPU_BENCH_CLI_BATCHES_HPP

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library_host.hpp"
#include "options.hpp"
#include "plain_loop.h"

namespace kxbench {

// The lines of the corpus, repeated, in a temporary file removed at the end.
class LineFile {
public:
    explicit LineFile(std::size_t count);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

enum class CliCommand { Convert, Check };

struct CliFormat {
    const char* name;
    kxcli::OutputFormat format;
    int plain_format;
};
inline constexpr CliFormat kCliFormats[] = {{"table", kxcli::OutputFormat::Table, PLAIN_TABLE},
                                            {"JSON", kxcli::OutputFormat::Json, PLAIN_JSON},
                                            {"CSV", kxcli::OutputFormat::Csv, PLAIN_CSV}};

// The plain loop for a command and format over the lines of path: set up
// with kxcpu's words for the corpus, its table's widths measured by a first
// pass over the file.
class PlainBatch {
public:
    PlainBatch(const PluginHost& host, CliCommand command, const CliFormat& format, const std::string& path);
    // Writes every row to out.
    void run(std::FILE* out);

private:
    std::string path_;
    std::vector<std::string> meanings_;
    std::vector<const char*> meaning_texts_;
    std::vector<std::string> names_;
    std::vector<const char*> name_texts_;
    PlainLoop loop_{};
};

// kxcpu convert or check of the file, in the format, to fd.
void cli_batch(const PluginHost& host, CliCommand command, kxcli::OutputFormat format, const std::string& path,
               int fd);

}  // namespace kxbench

#endif  // KXCPU_BENCH_CLI_BATCHES_HPP
