/*
 * Runs a program with CreateProcessW, its standard streams tied to files in a temporary directory,
 * and reads the output files after the child has ended. Windows passes one command line and one
 * environment block instead of lists, so quoted() and environment_block() build these from the
 * arguments and the changes. Texts come in as UTF-8 and go through wide() before they reach the
 * system.
 */
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace kx::test {
namespace {

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    // The first call only measures, the second fills. The length is passed explicitly, so no
    // terminating NUL is counted; an empty text returned earlier because a length of 0 is an error
    // to this function.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), units);
    return out;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One argument as the C runtime of the child splits its command line again.
std::wstring quoted(const std::wstring& argument) {
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    // Backslashes are literal unless a quote follows them, so each run is counted first and
    // written once the character after it is known.
    for (auto at = argument.begin();; ++at) {
        std::size_t backslashes = 0;
        while (at != argument.end() && *at == L'\\') {
            ++at;
            ++backslashes;
        }
        if (at == argument.end()) {
            out.append(2 * backslashes, L'\\');
            break;
        }
        // Before a quote, the run is doubled and one more backslash escapes the quote: one
        // backslash and a quote become three backslashes and a quote. Before other characters the
        // run stays as it is.
        out.append(*at == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        out.push_back(*at);
    }
    out.push_back(L'"');
    return out;
}

bool same_name(const std::wstring& a, const std::wstring& b) {
    // Windows takes Path and PATH as the same variable, so the case is ignored; the four-iterator
    // form also finds names of different lengths unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// The inherited environment with the changes made, as a block of
// NUL-terminated entries ending in an empty one.
std::wstring environment_block(const ChildOptions& options) {
    std::vector<std::wstring> entries;
    const LPWCH inherited = GetEnvironmentStringsW();
    for (const wchar_t* entry = inherited; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring text = entry;
        // The search starts at 1 because Windows keeps entries that begin with an equals sign,
        // such as =C:=C:\work, whose name is =C: and not empty.
        const std::wstring name = text.substr(0, text.find(L'=', 1));
        bool changed = false;
        for (const auto& change : options.environment) changed = changed || same_name(wide(change.first), name);
        if (!changed) entries.push_back(text);
    }
    FreeEnvironmentStringsW(inherited);
    for (const auto& [name, value] : options.environment)
        if (value) entries.push_back(wide(name) + L"=" + wide(*value));
    std::wstring block;
    for (const std::wstring& entry : entries) block += entry + L'\0';
    return block + L'\0';
}

// Owns a file handle that a child process can inherit; the TRUE in its security attributes is what
// allows that. For writing, the file is created or emptied; for reading, it must exist.
class InheritedFile {
public:
    InheritedFile(const std::string& path, bool write) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        handle_ = CreateFileW(wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    }
    ~InheritedFile() { CloseHandle(handle_); }
    InheritedFile(const InheritedFile&) = delete;
    InheritedFile& operator=(const InheritedFile&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const ChildOptions& options) {
    const TempDir files;
    const std::string input = files.write("stdin", options.standard_input);
    const std::string output = (files.path() / "stdout").string();
    const std::string errors = (files.path() / "stderr").string();
    const std::wstring application = wide(native_path(program));
    // The program comes first, as the child's argv[0]. The string is not const because
    // CreateProcessW may write into the buffer it is given.
    std::wstring command_line = quoted(application);
    for (const std::string& argument : arguments) command_line += L" " + quoted(wide(argument));
    std::wstring environment = environment_block(options);

    DWORD status = 0;
    {
        // The block closes this process's handles before the output files are read; they must stay
        // open until CreateProcessW has passed them on.
        const InheritedFile in(input, false), out(output, true), err(errors, true);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.get();
        startup.hStdOutput = out.get();
        startup.hStdError = err.get();
        PROCESS_INFORMATION process{};
        // TRUE lets the child inherit the handles, without which those in startup would mean
        // nothing to it. The flag says that the environment block is UTF-16.
        if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                            CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &process))
            throw std::runtime_error("cannot start " + program);
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    ChildResult result;
    // An exception code becomes negative in the conversion: 0xC0000005 reads as -1073741819.
    result.exit_status = static_cast<int>(status);
    result.out = read_all(output);
    result.err = read_all(errors);
    return result;
}

void set_environment(const std::string& name, const std::optional<std::string>& value) {
    // An empty value removes the variable, as Windows has no empty ones.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
}

std::string native_path(const std::string& path) {
    std::string out = path.starts_with('/') ? "Z:" + path : path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

}  // namespace kx::test
