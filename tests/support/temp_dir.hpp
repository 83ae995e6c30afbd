// A scratch directory for one test, removed with everything in it.
#ifndef KX_TESTS_SUPPORT_TEMP_DIR_HPP
#define KX_TESTS_SUPPORT_TEMP_DIR_HPP

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kx::test {

// Makes a fresh, randomly named directory under the system's temporary directory and deletes it
// with its contents when destroyed. It cannot be copied, since two owners would both delete the
// same directory.
class TempDir {
public:
    TempDir() {
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate =
                std::filesystem::temp_directory_path() / ("kxtest-" + std::to_string(random() % 1000000000));
            // create_directory answers false when the directory already exists, so one that
            // someone else made is not taken over; another name is tried.
            if (std::filesystem::create_directory(candidate)) {
                path_ = candidate;
                return;
            }
        }
        throw std::runtime_error("no fresh temporary directory");
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        // With an error code, remove_all reports a failure there instead of throwing out of the
        // destructor, which would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

    // Writes the bytes exactly as given and answers the file's path.
    std::string write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path file = path_ / name;
        // The stream is a temporary, so the file is flushed and closed before its path is
        // returned.
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_TEMP_DIR_HPP
