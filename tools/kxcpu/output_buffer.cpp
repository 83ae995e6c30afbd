#include "output_buffer.hpp"

#include <algorithm>
#include <cerrno>
#include <string>

#include "exit_status.hpp"
#include "system.hpp"

namespace kxcli {

OutputBuffer::OutputBuffer(int fd) : fd_(fd), data_(new char[2 * kFlushBytes]), capacity_(2 * kFlushBytes) {}

OutputBuffer::~OutputBuffer() {
    try {
        flush();
    } catch (const SetupError&) {
    }
}

void OutputBuffer::grow(std::size_t bytes) {
    flush();
    if (capacity_ >= bytes) return;
    capacity_ = std::max(bytes, 2 * capacity_);
    data_.reset(new char[capacity_]);
}

void OutputBuffer::flush() {
    std::size_t done = 0;
    while (done < size_) {
        const long n = system::write_some(fd_, data_.get() + done, size_ - done);
        if (n < 0) {
            size_ = 0;
            throw SetupError(std::string("writing the output failed: ") + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    size_ = 0;
}

}  // namespace kxcli
