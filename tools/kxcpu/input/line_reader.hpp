// Reads lines from a file descriptor through one large buffer: no per-line
// allocation, no per-line system call. A line ends in LF or CRLF; a byte
// order mark at the start of the file says whether it is UTF-8 or UTF-16
// (either order), and UTF-16 is handed on as UTF-8.
#ifndef KXCPU_CLI_LINE_READER_HPP
#define KXCPU_CLI_LINE_READER_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/utf16_decoder.hpp"

namespace kxcli {

// Longer lines are reported as too long and skipped up to their end.
inline constexpr std::size_t kMaxLineBytes = 1024;

struct Line {
    std::uint64_t number = 0; // from 1
    std::string_view text;    // without the LF or CRLF (and the byte order mark);
                              // valid until the next call
    bool too_long = false;    // text then holds the first kMaxLineBytes bytes
    // Every byte of the line is printable ASCII or TAB, as nearly every
    // designation is: the one pass that finds the line's end tells.
    bool plain = false;
};

class LineReader {
public:
    // Does not take ownership of fd. name is for error messages.
    LineReader(int fd, std::string name, std::size_t buffer_bytes = 1 << 20);

    // The next line; false at the end. A last line without LF counts. Throws
    // SetupError when reading fails.
    bool next(Line& line);

    // What the byte order mark named: known once next has been called.
    TextEncoding encoding() const noexcept { return encoding_; }

private:
    void fill();                                  // reads more after end_, or sets eof_
    std::size_t read_bytes(char* to, std::size_t size); // 0 at the end
    void read_byte_order_mark();

    int fd_;
    std::string name_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0; // first unread byte
    std::size_t end_ = 0;   // end of the bytes read
    bool eof_ = false;
    bool started_ = false;  // the byte order mark has been looked for
    bool skipping_ = false; // inside an over-long line already reported
    std::uint64_t number_ = 0;
    TextEncoding encoding_ = TextEncoding::Utf8;
    std::optional<Utf16Decoder> utf16_;
    std::vector<char> raw_; // UTF-16 bytes before decoding
};

}  // namespace kxcli

#endif  // KXCPU_CLI_LINE_READER_HPP
