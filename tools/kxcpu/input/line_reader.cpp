#include "input/line_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "text/byte_class.hpp"
#include "exit_status.hpp"
#include "system/system.hpp"

namespace kxcli {
namespace {

constexpr ByteClass kPlainBytes([](int c) { return c == '\t' || (c >= 0x20 && c < 0x7F); });

}  // namespace

LineReader::LineReader(int fd, std::string name, std::size_t buffer_bytes)
    : fd_(fd), name_(std::move(name)), buffer_(std::max(buffer_bytes, 2 * kMaxLineBytes + 4)) {}

std::size_t LineReader::read_bytes(char* to, std::size_t size) {
    const long n = system::read_some(fd_, to, size);
    if (n < 0) throw SetupError("reading " + name_ + " failed: " + std::strerror(errno));
    return static_cast<std::size_t>(n);
}

// Reads until the first bytes tell whether they start with a byte order
// mark, and drops it; only the bytes a mark needs are waited for, so that a
// line typed at a terminal is not held back.
void LineReader::read_byte_order_mark() {
    started_ = true;
    for (;;) {
        const ByteOrderMark mark = byte_order_mark({buffer_.data(), end_});
        if (!mark.needed || eof_) {
            encoding_ = mark.encoding;
            begin_ = mark.length;
            break;
        }
        // Half the buffer at most: decoded as UTF-16 it takes up to half as much again.
        const std::size_t n = read_bytes(buffer_.data() + end_, buffer_.size() / 2 - end_);
        end_ += n;
        eof_ = n == 0;
    }
    if (encoding_ == TextEncoding::Utf8) return;
    utf16_.emplace(encoding_ == TextEncoding::Utf16BigEndian);
    // What followed the mark in the first read is UTF-16 too.
    raw_.assign(buffer_.data() + begin_, buffer_.data() + end_);
    begin_ = 0;
    end_ = utf16_->decode({raw_.data(), raw_.size()}, buffer_.data());
    if (eof_) end_ += utf16_->finish(buffer_.data() + end_);
}

void LineReader::fill() {
    // What is left is at most kMaxLineBytes + 1: move it to the front and
    // read into the rest.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    char* const free = buffer_.data() + end_;
    const std::size_t room = buffer_.size() - end_;
    if (!utf16_) {
        const std::size_t n = read_bytes(free, room);
        end_ += n;
        eof_ = n == 0;
        return;
    }
    // Read no more than decoding fits into the room.
    raw_.resize((room / 3 - 2) * 2);
    const std::size_t n = read_bytes(raw_.data(), raw_.size());
    eof_ = n == 0;
    end_ += eof_ ? utf16_->finish(free) : utf16_->decode({raw_.data(), n}, free);
}

bool LineReader::next(Line& line) {
    if (!started_) read_byte_order_mark();
    for (;;) {
        const char* start = buffer_.data() + begin_;
        const std::size_t pending = end_ - begin_;
        // Up to the first byte that is not plain: the LF (or the CR of a
        // CRLF), nearly always.
        const char* at = start;
        const char* const end = start + pending;
        while (at != end && kPlainBytes.contains(*at)) ++at;
        const bool crlf = at != end && *at == '\r' && at + 1 != end && at[1] == '\n';
        const bool plain = at == end || *at == '\n' || crlf;
        const char* lf = at != end && *at == '\n' ? at
                         : crlf                   ? at + 1
                                                  : static_cast<const char*>(std::memchr(at, '\n', end - at));
        if (skipping_) {
            if (lf != nullptr) {
                begin_ += static_cast<std::size_t>(lf - start) + 1;
                skipping_ = false;
                continue;
            }
            begin_ = end_;
        } else if (lf != nullptr || pending > kMaxLineBytes + 1 || (eof_ && pending > 0)) {
            const std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - start) : pending;
            // The CR of a CRLF is no part of the line; at the end of the file
            // a last line may end in CR alone.
            const bool cr = length > 0 && start[length - 1] == '\r' && (lf != nullptr || eof_);
            const std::size_t text_length = length - (cr ? 1 : 0);
            line.number = ++number_;
            line.too_long = text_length > kMaxLineBytes;
            line.plain = plain;
            line.text = {start, std::min(text_length, kMaxLineBytes)};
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
