#include "line_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "byte_class.hpp"
#include "exit_status.hpp"
#include "system.hpp"

namespace kxcli {
namespace {

// Some editors start a UTF-8 file with one; it is no part of the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr ByteClass kPlainBytes([](int c) { return c == '\t' || (c >= 0x20 && c < 0x7F); });

}  // namespace

LineReader::LineReader(int fd, std::string name, std::size_t buffer_bytes)
    : fd_(fd), name_(std::move(name)), buffer_(std::max(buffer_bytes, 2 * kMaxLineBytes + 2)) {}

void LineReader::fill() {
    // What is left is at most kMaxLineBytes: move it to the front and read
    // into the rest.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    for (;;) {
        const long n = system::read_some(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return;
        }
        if (n == 0) {
            eof_ = true;
            return;
        }
        throw SetupError("reading " + name_ + " failed: " + std::strerror(errno));
    }
}

bool LineReader::next(Line& line) {
    for (;;) {
        const char* start = buffer_.data() + begin_;
        const std::size_t pending = end_ - begin_;
        // Up to the first byte that is not plain: the LF, nearly always.
        const char* at = start;
        const char* const end = start + pending;
        while (at != end && kPlainBytes.contains(*at)) ++at;
        const bool plain = at == end || *at == '\n';
        const auto* lf = at != end && *at == '\n' ? at
                                                  : static_cast<const char*>(std::memchr(at, '\n', end - at));
        if (skipping_) {
            if (lf != nullptr) {
                begin_ += static_cast<std::size_t>(lf - start) + 1;
                skipping_ = false;
                continue;
            }
            begin_ = end_;
        } else if (lf != nullptr || pending > kMaxLineBytes || (eof_ && pending > 0)) {
            const std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - start) : pending;
            line.number = ++number_;
            line.too_long = length > kMaxLineBytes;
            line.plain = plain;
            line.text = {start, std::min(length, kMaxLineBytes)};
            if (line.number == 1 && line.text.starts_with(kByteOrderMark)) line.text.remove_prefix(kByteOrderMark.size());
            if (lf != nullptr) {
                begin_ += length + 1;
            } else if (line.too_long) {
                // The end of this line is not read yet: drop it on the next call.
                begin_ += kMaxLineBytes;
                skipping_ = true;
            } else {
                begin_ = end_;
            }
            return true;
        }
        if (eof_) return false;
        fill();
    }
}

}  // namespace kxcli
