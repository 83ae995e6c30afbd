// What kxcpu needs of the operating system, behind one small interface:
// system_posix.cpp and system_win32.cpp implement it. Names and texts are
// UTF-8 throughout; the standard streams carry bytes, never translated.
#ifndef KXCPU_CLI_SYSTEM_HPP
#define KXCPU_CLI_SYSTEM_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxcli::system {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Called first: the command line in UTF-8 (on Windows read from the wide
// command line, not the code page), and the standard streams set to carry
// bytes unchanged.
std::vector<std::string> start(int argc, char** argv);

// The running program's file; empty when it cannot be told.
std::string executable_path();

// An argument as it is typed in the system's shell: quoted when it holds a
// blank or a character the shell would read ('...' with POSIX shells,
// "..." for cmd.exe).
std::string command_word(const std::string& argument);

// A file opened for reading, or -1 with errno set.
int open_for_reading(const std::string& path);
// A file created (or emptied) and opened for writing, or -1 with errno set.
int open_for_writing(const std::string& path);
// A file that must not exist yet, created and opened for writing, or -1 with
// errno set (EEXIST when it exists).
int create_for_writing(const std::string& path);
// Closes fd: -1 with errno set when what was written could not be kept.
int close_file_checked(int fd) noexcept;
void close_file(int fd) noexcept;
// Puts the file from in the place of to, replacing it in one step; -1 with
// errno set.
int replace_file(const std::string& from, const std::string& to);
void remove_file(const std::string& path) noexcept;
// As read and write: the bytes moved (0: the end of the input), or -1 with
// errno set; EINTR is retried inside.
long read_some(int fd, char* buffer, std::size_t size) noexcept;
long write_some(int fd, const char* data, std::size_t size) noexcept;
// All of text, through write_some; false when a write failed (errno says why).
inline bool write_text(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const long n = write_some(fd, text.data(), text.size());
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Standard input is a terminal (or there is none): nothing to read unasked.
bool standard_input_is_terminal() noexcept;

// Standard output, when it is a terminal: its width in columns (0 when it
// cannot be told) and whether it shows colour escapes (on Windows, once the
// console is asked to).
struct Terminal {
    bool is_terminal = false;
    std::size_t width = 0;
    bool colour = false;
};
Terminal standard_output_terminal() noexcept;

// The view of 64-bit Windows' registry that holds a key of
// HKEY_LOCAL_MACHINE missing from the view of this process ("64-bit view");
// nothing when no other view holds it, and on systems without views.
std::optional<std::string> registry_view_holding(std::u16string_view key);
// The switch of reg import that imports into the view this kxcpu reads
// (/reg:32 for a 32-bit program, /reg:64 for a 64-bit one).
inline const char* registry_import_switch() noexcept { return sizeof(void*) == 4 ? "/reg:32" : "/reg:64"; }

}  // namespace kxcli::system

#endif  // KXCPU_CLI_SYSTEM_HPP
