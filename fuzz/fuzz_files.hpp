// A scratch file for a fuzz target whose code under test reads or writes a
// file: one per process (libFuzzer's -jobs run several), rewritten for each
// input, in the temporary directory (TMPDIR: a memory file system is
// fastest).
#ifndef KX_FUZZ_FUZZ_FILES_HPP
#define KX_FUZZ_FUZZ_FILES_HPP

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace kx::fuzz {

class ScratchFile {
public:
    explicit ScratchFile(const std::string& suffix) {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("kxfuzz-" + std::to_string(std::uniform_int_distribution<std::uint64_t>()(seed)) + suffix);
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // The file now holds exactly these bytes.
    void write(const std::uint8_t* data, std::size_t size) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary | std::ios::ate);
        std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
        in.seekg(0).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    std::string name() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace kx::fuzz

#endif  // KX_FUZZ_FUZZ_FILES_HPP
