// The designations of a batch: the command line's arguments, then the lines
// of --input; "-" among the arguments reads standard input at that point.
// Blank lines and '#' lines of a file are skipped (their numbers are kept),
// unless every line is asked for. Lines that cannot be a designation are
// handed on with the reason, so that one bad line never stops the rest.
#ifndef KXCPU_CLI_DESIGNATION_INPUT_HPP
#define KXCPU_CLI_DESIGNATION_INPUT_HPP

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/line_reader.hpp"
#include "options.hpp"

namespace kxcli {

struct Designation {
    std::uint64_t line = 0;   // line of its file, or position among the arguments
    std::string_view text;    // valid until the next call
    std::string_view problem; // why it is not handed to the plug-in; empty when it is
    std::span<const std::string> extras; // --column: the line's other fields, as extra_keys() names them
};

// Why text cannot be a designation, or empty: empty text, a NUL byte, a CR
// (a line's CRLF end is gone by now), ill-formed UTF-8, more than
// kMaxLineBytes. plain: every byte is known to be printable ASCII or TAB.
std::string_view designation_problem(std::string_view text, bool too_long, bool plain = false) noexcept;

// A line of blanks (spaces, TABs) only, or whose first other character is
// '#': the lines of a file that are not designations. too_long: line is the
// start of a longer one.
bool is_blank_or_comment(std::string_view line, bool too_long = false) noexcept;

// --column: which field of a CSV line holds the designation.
struct CsvColumns {
    std::size_t column = 0;
    std::size_t count = 0;            // of the header's fields
    std::vector<std::string> keys;    // the header's fields but the designation's
    std::vector<std::string> fields;  // of the line read
    std::vector<std::string> extras;  // of the line read, but the designation
};

class DesignationInput {
public:
    // Opens --input at once, and with --column reads its header row: a file
    // that cannot be opened, or whose header lacks the column, is a
    // SetupError before any output.
    explicit DesignationInput(const InputOptions& options);

    bool next(Designation& designation);

    // --column: the header's fields but the designations', in order.
    std::span<const std::string> extra_keys() const noexcept { return csv_ ? csv_->keys : std::span<const std::string>(); }

private:
    class FileDescriptor {
    public:
        explicit FileDescriptor(int fd = -1, bool owned = false) noexcept : fd_(fd), owned_(owned) {}
        FileDescriptor(FileDescriptor&& other) noexcept;
        FileDescriptor& operator=(FileDescriptor&& other) noexcept;
        ~FileDescriptor();
        int get() const noexcept { return fd_; }

    private:
        int fd_;
        bool owned_;
    };

    struct Source {
        std::string text;                  // an argument, its prefix included
        std::optional<std::string> file;   // or a file to read ("-": standard input)
        std::optional<FileDescriptor> fd;  // opened ahead (--input)
        std::optional<LineReader> reader;  // and its header read (--column)
    };

    static FileDescriptor open_file(const std::string& name);
    void read_header(Source& source, const std::string& column);
    void take_csv_line(Designation& designation);

    bool every_line_;
    std::optional<CsvColumns> csv_;
    std::vector<Source> sources_;
    std::size_t source_ = 0;
    std::uint64_t argument_ = 0;
    std::optional<FileDescriptor> fd_; // of the file being read
    std::optional<LineReader> reader_;
    Line line_;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_DESIGNATION_INPUT_HPP
