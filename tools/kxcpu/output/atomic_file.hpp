// A file written whole or not at all: the bytes go to a new file beside it,
// which takes its place only once all of them are written, so a run that
// fails half-way (a full disk, a file size limit, no memory) leaves the file
// as it was.
#ifndef KXCPU_CLI_ATOMIC_FILE_HPP
#define KXCPU_CLI_ATOMIC_FILE_HPP

#include <string>

namespace kxcli {

class AtomicFile {
public:
    // Creates the temporary file beside path. Throws SetupError, naming the
    // file as `what` ("the output file"), when it cannot.
    AtomicFile(std::string path, std::string what);
    // Removes the temporary file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    int fd() const noexcept { return fd_; }
    // Closes the temporary file and puts it in the place of the file.
    // Throws SetupError when either fails (the file is then unchanged).
    void commit();

private:
    std::string path_;
    std::string what_;
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_ATOMIC_FILE_HPP
