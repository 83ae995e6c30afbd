#include "output/output_buffer.hpp"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "exit_status.hpp"
#include "system/system.hpp"

namespace kxcli {
namespace {

void write_all(int fd, const char* data, std::size_t size) {
    if (!system::write_text(fd, std::string_view(data, size)))
        throw SetupError(std::string("writing the output failed: ") + std::strerror(errno));
}

}  // namespace

OutputBuffer::OutputBuffer(int fd) : fd_(fd), data_(new char[kCapacity]) {}

OutputBuffer::~OutputBuffer() {
    try {
        flush();
    } catch (const SetupError&) {
    }
}

void OutputBuffer::append_large(std::string_view text) {
    flush();
    if (text.size() >= kCapacity) return write_all(fd_, text.data(), text.size());
    std::memcpy(data_.get(), text.data(), text.size());
    size_ = text.size();
}

void OutputBuffer::append(std::size_t n, char c) {
    while (n > 0) {
        if (size_ == kCapacity) flush();
        const std::size_t part = std::min(n, kCapacity - size_);
        std::memset(data_.get() + size_, c, part);
        size_ += part;
        n -= part;
    }
}

void OutputBuffer::flush() {
    const std::size_t size = std::exchange(size_, 0);
    write_all(fd_, data_.get(), size);
}

}  // namespace kxcli
