#include "output_buffer.hpp"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "exit_status.hpp"
#include "system.hpp"

namespace kxcli {

OutputBuffer::OutputBuffer(int fd) : fd_(fd), data_(new char[2 * kFlushBytes]), capacity_(2 * kFlushBytes) {}

// A destructor must not throw, so a write error here is lost; call flush() first to learn of it.
OutputBuffer::~OutputBuffer() {
    try {
        flush();
    } catch (const SetupError&) {
    }
}

// Flushing first leaves nothing to copy into the larger block.
void OutputBuffer::grow(std::size_t bytes) {
    flush();
    if (capacity_ >= bytes) return;
    capacity_ = std::max(bytes, 2 * capacity_);
    data_.reset(new char[capacity_]);
}

namespace {

void write_all(int fd, const char* data, std::size_t size) {
    if (!system::write_text(fd, std::string_view(data, size)))
        throw SetupError(std::string("writing the output failed: ") + std::strerror(errno));
}

}  // namespace

void OutputBuffer::flush() {
    // The size is cleared before writing, so a failed write is not repeated by the destructor.
    const std::size_t size = std::exchange(size_, 0);
    write_all(fd_, data_.get(), size);
}

void OutputBuffer::write_through(std::string_view bytes) {
    flush();
    write_all(fd_, bytes.data(), bytes.size());
}

}  // namespace kxcli
