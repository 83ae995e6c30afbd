#include "output/atomic_file.hpp"

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "exit_status.hpp"
#include "system/system.hpp"

namespace kxcli {

AtomicFile::AtomicFile(std::string path, std::string what) : path_(std::move(path)), what_(std::move(what)) {
    std::random_device random;
    // A name no other run picks: tried again in the rare case it exists.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = path_ + ".kxcpu-" + std::to_string(random()) + ".tmp";
        fd_ = system::create_for_writing(temporary_);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) throw SetupError(what_ + " " + path_ + " cannot be written: " + std::strerror(errno));
}

AtomicFile::~AtomicFile() {
    if (fd_ < 0) return;
    system::close_file(fd_);
    system::remove_file(temporary_);
}

void AtomicFile::commit() {
    const int fd = std::exchange(fd_, -1);
    if (system::close_file_checked(fd) != 0 || system::replace_file(temporary_, path_) != 0) {
        const int error = errno;
        system::remove_file(temporary_);
        throw SetupError(what_ + " " + path_ + " cannot be written: " + std::strerror(error));
    }
}

}  // namespace kxcli
