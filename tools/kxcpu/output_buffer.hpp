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
        if (kCapacity - size_ < text.size()) return append_large(text);
        std::memcpy(data_.get() + size_, text.data(), text.size());
        size_ += text.size();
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
