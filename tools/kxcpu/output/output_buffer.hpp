// Buffered output to a file descriptor: one write per 64 KiB, not per line.
#ifndef KXCPU_CLI_OUTPUT_BUFFER_HPP
#define KXCPU_CLI_OUTPUT_BUFFER_HPP

#include <cstring>
#include <memory>
#include <string_view>

namespace kxcli {

class OutputBuffer {
public:
    explicit OutputBuffer(int fd);
    // Best effort: an error at this point has no one left to tell.
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void append(std::string_view text) {
        const std::size_t n = text.size();
        if (kCapacity - size_ < n) return append_large(text);
        char* const at = data_.get() + size_;
        const char* const from = text.data();
        // Most texts of a row are short: copied in two overlapping moves of
        // fixed size rather than by a call.
        if (n >= 8 && n <= 16) {
            std::memcpy(at, from, 8);
            std::memcpy(at + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(at, from, 4);
            std::memcpy(at + n - 4, from + n - 4, 4);
        } else if (n < 4) {
            for (std::size_t i = 0; i < n; ++i) at[i] = from[i];
        } else {
            std::memcpy(at, from, n);
        }
        size_ += n;
    }
    void append(char c) {
        if (size_ == kCapacity) flush();
        data_[size_++] = c;
    }
    // n copies of c.
    void append(std::size_t n, char c);
    // Throws SetupError when the write fails.
    void flush();

private:
    static constexpr std::size_t kCapacity = 64 * 1024;
    void append_large(std::string_view text); // flushes first; writes a huge text through

    int fd_;
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_OUTPUT_BUFFER_HPP
