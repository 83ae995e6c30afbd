// A short InstallPath for the registries tests write. The plug-in reads
// InstallPath into at most 127 characters, so a registry that named a folder
// of a deep checkout directly would find no library there. The short folder
// lives in the temporary directory and holds the real folder's CodeGenerator/
// (a symbolic link, or a copy where no link can be made).
#ifndef KX_TESTS_SUPPORT_SHORT_INSTALL_PATH_HPP
#define KX_TESTS_SUPPORT_SHORT_INSTALL_PATH_HPP

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>

namespace kx::test {

namespace detail {

// The short folders made in this process, removed at its exit (the link, not
// what it points to). Where a copy stands in for the link, the libraries it
// holds stay loaded to the end (they pin themselves on Windows) and the
// folder outlives the process: those left by earlier runs are swept when a
// folder is made, once they are a day old.
class ShortFolders {
public:
    ~ShortFolders() {
        for (const auto& made : made_) {
            std::error_code ignored;
            std::filesystem::remove_all(made.second, ignored);
        }
    }

    std::filesystem::path folder_for(const std::filesystem::path& install_folder) {
        const std::lock_guard lock(mutex_);
        auto found = made_.find(install_folder);
        if (found == made_.end()) found = made_.emplace(install_folder, make(install_folder)).first;
        return found->second;
    }

private:
    static std::filesystem::path make(const std::filesystem::path& install_folder) {
        namespace fs = std::filesystem;
        sweep_stale(fs::temp_directory_path());
        std::random_device random;
        fs::path folder;
        do {
            folder = fs::temp_directory_path() / ("kx-" + std::to_string(random() % 1000000));
        } while (!fs::create_directory(folder));
        const fs::path libraries = install_folder / "CodeGenerator";
        std::error_code no_link;
        fs::create_directory_symlink(libraries, folder / "CodeGenerator", no_link);
        if (no_link) fs::copy(libraries, folder / "CodeGenerator", fs::copy_options::recursive);
        return folder;
    }

    static bool is_short_folder_name(const std::string& name) {
        return name.size() > 3 && name.compare(0, 3, "kx-") == 0 &&
               name.find_first_not_of("0123456789", 3) == std::string::npos;
    }

    static void sweep_stale(const std::filesystem::path& temp) {
        namespace fs = std::filesystem;
        std::error_code error;
        const auto day_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
        for (fs::directory_iterator entry(temp, error), end; !error && entry != end;
             entry.increment(error)) {
            if (!is_short_folder_name(entry->path().filename().string())) continue;
            std::error_code unknown;
            const auto written = fs::last_write_time(entry->path(), unknown);
            if (!unknown && written < day_ago && entry->is_directory(unknown))
                fs::remove_all(entry->path(), unknown);
        }
    }

    std::mutex mutex_;
    std::map<std::filesystem::path, std::filesystem::path> made_;
};

}  // namespace detail

// The InstallPath, with its trailing backslash, of a short folder whose
// CodeGenerator/ is install_folder's. One folder per install_folder and
// process. Throws std::filesystem::filesystem_error.
inline std::string short_install_path(const std::filesystem::path& install_folder) {
    static detail::ShortFolders folders;
    return folders.folder_for(install_folder).string() + "\\";
}

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_SHORT_INSTALL_PATH_HPP
