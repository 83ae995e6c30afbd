// Buffered output to a file descriptor: one write per 64 KiB, not per line.
// Writers format straight into the buffer (reserve, write, commit).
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

    // Room for at least bytes more; write there, then commit(end of what was written).
    char* reserve(std::size_t bytes) {
        if (capacity_ - size_ < bytes) grow(bytes);
        return data_.get() + size_;
    }
    void commit(char* end) {
        size_ = static_cast<std::size_t>(end - data_.get());
        if (size_ >= kFlushBytes) flush();
    }
    void append(std::string_view text) {
        char* at = reserve(text.size());
        std::memcpy(at, text.data(), text.size());
        commit(at + text.size());
    }
    // What is buffered, then bytes straight from where they lie: for a block
    // that is laid out already, no copy. Throws SetupError when a write fails.
    void write_through(std::string_view bytes);
    // Throws SetupError when the write fails.
    void flush();

private:
    static constexpr std::size_t kFlushBytes = 64 * 1024;
    void grow(std::size_t bytes); // flushes, and enlarges the buffer for a huge line

    int fd_;
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_OUTPUT_BUFFER_HPP
