#include "input/designation_input.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "text/byte_class.hpp"
#include "input/csv_fields.hpp"
#include "text/display_text.hpp"
#include "exit_status.hpp"
#include "system/system.hpp"

namespace kxcli {
namespace {

constexpr std::string_view kNotUtf8 = "not valid UTF-8";

}  // namespace

std::string_view designation_problem(std::string_view text, bool too_long, bool plain_line) noexcept {
    if (too_long) return "longer than 1024 bytes";
    if (text.empty()) return "empty designation";
    if (plain_line) return {};
    // Nearly every line is ASCII without a NUL or CR: one pass tells.
    static constexpr ByteClass kAsciiWithoutNulOrCr([](int c) { return c >= 1 && c < 0x80 && c != '\r'; });
    if (kAsciiWithoutNulOrCr.holds_only(text)) return {};
    if (text.find('\0') != std::string_view::npos) return "contains a NUL byte";
    if (text.find('\r') != std::string_view::npos) return "contains a CR inside the designation";
    if (!is_valid_utf8(text)) return kNotUtf8;
    return {};
}

bool is_blank_or_comment(std::string_view line, bool too_long) noexcept {
    const std::size_t first = line.find_first_not_of(" \t");
    // Blanks only within the first kMaxLineBytes say nothing of the rest.
    if (first == std::string_view::npos) return !too_long;
    return line[first] == '#';
}

DesignationInput::FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)) {}

DesignationInput::FileDescriptor& DesignationInput::FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    std::swap(owned_, other.owned_);
    return *this;
}

DesignationInput::FileDescriptor::~FileDescriptor() {
    if (owned_) system::close_file(fd_);
}

DesignationInput::FileDescriptor DesignationInput::open_file(const std::string& name) {
    if (name == "-") return FileDescriptor(system::kStandardInput, false);
    const int fd = system::open_for_reading(name);
    if (fd < 0) throw SetupError("the input file " + name + " cannot be opened: " + std::strerror(errno));
    return FileDescriptor(fd, true);
}

DesignationInput::DesignationInput(const InputOptions& options) : every_line_(options.every_line) {
    const std::string prefix = options.prefix ? std::to_string(*options.prefix) + "\t" : std::string();
    for (const std::string& argument : options.designations) {
        if (argument == "-")
            sources_.push_back({{}, "-", std::nullopt, std::nullopt});
        else
            sources_.push_back({prefix + argument, std::nullopt, std::nullopt, std::nullopt});
    }
    if (!options.input_file.empty())
        sources_.push_back({{}, options.input_file, open_file(options.input_file), std::nullopt});
    if (!options.column.empty()) {
        if (options.input_file.empty())
            throw UsageError("--column picks a column of the CSV file that --input names: give --input FILE");
        read_header(sources_.back(), options.column);
    }
}

void DesignationInput::read_header(Source& source, const std::string& column) {
    const std::string name = *source.file == "-" ? "standard input" : *source.file;
    LineReader& reader = source.reader.emplace(source.fd->get(), name);
    Line header;
    do {
        if (!reader.next(header)) throw SetupError("the input " + name + " has no header row for --column");
    } while (is_blank_or_comment(header.text, header.too_long));
    CsvColumns& csv = csv_.emplace();
    std::vector<std::string> keys = csv_fields(header.text);
    csv.count = keys.size();
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(column.data(), column.data() + column.size(), number);
    if (error == std::errc() && end == column.data() + column.size()) {
        if (number == 0 || number > keys.size())
            throw UsageError("--column " + column + ": the header of " + name + " has " +
                             std::to_string(keys.size()) + " columns");
        csv.column = number - 1;
    } else {
        const auto found = std::find(keys.begin(), keys.end(), column);
        if (found == keys.end())
            throw UsageError("--column " + column + ": no such column in the header of " + name + " (" +
                             std::string(header.text) + ")");
        csv.column = static_cast<std::size_t>(found - keys.begin());
    }
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(csv.column));
    csv.keys = std::move(keys);
}

void DesignationInput::take_csv_line(Designation& designation) {
    CsvColumns& csv = *csv_;
    split_csv_fields(designation.text, csv.fields);
    if (csv.fields.size() != csv.count) {
        designation.problem = "a CSV line with another number of fields than its header";
        return;
    }
    csv.extras.clear();
    for (std::size_t i = 0; i < csv.fields.size(); ++i)
        if (i != csv.column) csv.extras.push_back(csv.fields[i]);
    designation.text = csv.fields[csv.column];
    designation.extras = csv.extras;
    designation.problem = designation_problem(designation.text, designation.text.size() > kMaxLineBytes);
}

bool DesignationInput::next(Designation& designation) {
    for (;;) {
        if (reader_) {
            if (reader_->next(line_)) {
                // A blank or '#' line starts with one of these three, a designation nearly never.
                const bool maybe_skipped = line_.text.empty() || line_.text[0] == ' ' || line_.text[0] == '\t' ||
                                           line_.text[0] == '#';
                if (maybe_skipped && !every_line_ && is_blank_or_comment(line_.text, line_.too_long)) continue;
                designation.line = line_.number;
                designation.text = line_.text;
                designation.extras = {};
                designation.problem = designation_problem(line_.text, line_.too_long, line_.plain);
                if (designation.problem == kNotUtf8 && reader_->encoding() != TextEncoding::Utf8)
                    designation.problem = "not valid UTF-16";
                if (csv_ && designation.problem.empty()) take_csv_line(designation);
                return true;
            }
            reader_.reset();
            fd_.reset();
            ++source_;
            continue;
        }
        if (source_ == sources_.size()) return false;
        Source& source = sources_[source_];
        if (source.file) {
            fd_ = source.fd ? std::move(*source.fd) : open_file(*source.file);
            if (source.reader)
                reader_.emplace(std::move(*source.reader));
            else
                reader_.emplace(fd_->get(), *source.file == "-" ? "standard input" : *source.file);
            continue;
        }
        const std::string_view text = source.text;
        designation.extras = {};
        designation.line = ++argument_;
        designation.text = text.substr(0, kMaxLineBytes);
        designation.problem = designation_problem(text, text.size() > kMaxLineBytes);
        ++source_;
        return true;
    }
}

}  // namespace kxcli
