/*
 * Points descriptors 1 and 2 at files in a temporary directory, so that stdio, stream and raw
 * writes all land there. The constructor keeps duplicates of the original descriptors in Files;
 * finish() puts them back, closes them and then reads the files. As the duplicates are gone after
 * that, finish() may run only once, and the destructor calls it only while on is set.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "support/captured_output.hpp"
#include "support/temp_dir.hpp"

namespace kx::test {
namespace {

constexpr int kStreams[] = {1, 2};

std::string contents_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void flush_streams() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace

struct CapturedOutput::Files {
    TempDir directory;
    int saved[2] = {-1, -1};
    bool on = false;

    std::filesystem::path file(int stream) const { return directory.path() / std::to_string(stream); }
};

CapturedOutput::CapturedOutput() : files_(std::make_unique<Files>()) {
    // Text buffered before the capture belongs to the original streams and would otherwise turn up
    // in the files.
    flush_streams();
    for (int i = 0; i < 2; ++i) {
        const int fd = open(files_->file(kStreams[i]).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        files_->saved[i] = dup(kStreams[i]);
        if (fd < 0 || files_->saved[i] < 0 || dup2(fd, kStreams[i]) < 0) {
            if (fd >= 0) close(fd);
            throw std::runtime_error("the standard streams cannot be captured");
        }
        close(fd);
    }
    files_->on = true;
}

CapturedOutput::~CapturedOutput() {
    if (files_->on) finish();
}

Written CapturedOutput::finish() {
    // Flushed before the descriptors change back, or the last captured text would go to the
    // original streams.
    flush_streams();
    for (int i = 0; i < 2; ++i) {
        dup2(files_->saved[i], kStreams[i]);
        close(files_->saved[i]);
    }
    files_->on = false;
    std::clearerr(stdout);
    std::clearerr(stderr);
    std::cout.clear();
    std::cerr.clear();
    return {contents_of(files_->file(1)), contents_of(files_->file(2))};
}

}  // namespace kx::test
