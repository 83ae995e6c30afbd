// Child processes on Windows: CreateProcessW with the output in files,
// WaitForSingleObject, TerminateProcess. A process that dies of an exception
// ends with the exception's code as its exit code.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <stdexcept>
#include <vector>

#include "child_process/child_process.hpp"

namespace kx::process {
namespace {

constexpr DWORD kKilled = 0xC000013A;  // STATUS_CONTROL_C_EXIT, what a killed console program shows

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// A path for a message: UTF-8, whatever the system's code page can show.
std::string utf8(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    if (text.empty()) return {};
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), units);
    return out;
}

// One argument as the child's C runtime splits its command line again.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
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
        out.append(*at == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        out.push_back(*at);
    }
    return out + L'"';
}

bool same_name(std::wstring_view a, std::wstring_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// This process's environment with the changes made, as a block of
// NUL-terminated entries ending in an empty one.
std::wstring environment_with(const ChildSpec& child) {
    const auto& changes = child.environment;
    std::wstring block;
    const LPWCH inherited = GetEnvironmentStringsW();
    for (const wchar_t* entry = inherited; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring_view text = entry;
        const std::wstring_view name = text.substr(0, text.find(L'=', 1));
        bool changed = false;
        for (const auto& change : changes) changed = changed || same_name(wide(change.first), name);
        if (!changed) block.append(text).push_back(L'\0');
    }
    FreeEnvironmentStringsW(inherited);
    for (const auto& [name, value] : changes)
        if (value) block.append(wide(name + "=" + *value)).push_back(L'\0');
    return block + L'\0';
}

OwnedHandle inherited_file(const std::filesystem::path& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE file = CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                    write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + utf8(path));
    return OwnedHandle(file);
}

// The attribute that limits what a child inherits to the handles named.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T bytes = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
        storage_.resize(bytes);
        if (!InitializeProcThreadAttributeList(list(), 1, 0, &bytes))
            throw std::runtime_error("cannot list the handles a child inherits: error " +
                                     std::to_string(GetLastError()));
        if (!UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            const DWORD error = GetLastError();
            DeleteProcThreadAttributeList(list());
            throw std::runtime_error("cannot list the handles a child inherits: error " + std::to_string(error));
        }
    }
    ~InheritedHandles() { DeleteProcThreadAttributeList(list()); }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST list() noexcept {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
};

ChildEnd end_of(DWORD code) {
    ChildEnd end;
    end.code = static_cast<int>(code);
    if (code == kKilled) {
        end.exited = false;
        end.description = "killed";
    } else if (code >= 0xC0000000) {
        end.exited = false;
        char text[64];
        std::snprintf(text, sizeof text, "exception 0x%08lX%s", static_cast<unsigned long>(code),
                      code == EXCEPTION_ACCESS_VIOLATION ? " (access violation)" : "");
        end.description = text;
    } else {
        end.description = "exit status " + std::to_string(code);
    }
    return end;
}

}  // namespace

struct ChildProcess::Handle {
    HANDLE process = nullptr;
    std::optional<ChildEnd> end;
};

ChildProcess::ChildProcess(const ChildSpec& child) : handle_(std::make_unique<Handle>()) {
    std::wstring command_line = quoted(child.program.wstring());
    for (const std::string& argument : child.arguments) command_line += L" " + quoted(wide(argument));
    std::wstring environment = environment_with(child);
    const OwnedHandle in = inherited_file(child.standard_input.empty() ? L"NUL" : child.standard_input, false);
    const OwnedHandle out = inherited_file(child.standard_output, true);
    const OwnedHandle err = inherited_file(child.standard_error, true);
    // The child inherits these three and nothing else this process holds.
    InheritedHandles inherited({in.get(), out.get(), err.get()});
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = in.get();
    startup.StartupInfo.hStdOutput = out.get();
    startup.StartupInfo.hStdError = err.get();
    startup.lpAttributeList = inherited.list();
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(child.program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                                        environment.data(), nullptr, &startup.StartupInfo, &process);
    const DWORD error = GetLastError();
    if (!started)
        throw std::runtime_error("cannot start " + utf8(child.program) + ": error " + std::to_string(error));
    CloseHandle(process.hThread);
    handle_->process = process.hProcess;
}

ChildProcess::~ChildProcess() {
    if (!handle_->end) kill();
    CloseHandle(handle_->process);
}

std::optional<ChildEnd> ChildProcess::wait_for(std::chrono::milliseconds limit) {
    if (handle_->end) return handle_->end;
    const auto milliseconds = static_cast<DWORD>(std::clamp<long long>(limit.count(), 0, INFINITE - 1));
    const DWORD waited = WaitForSingleObject(handle_->process, milliseconds);
    if (waited == WAIT_TIMEOUT) return std::nullopt;
    DWORD code = 0;
    if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(handle_->process, &code)) {
        handle_->end = ChildEnd{false, 0, "lost: error " + std::to_string(GetLastError())};
    } else {
        handle_->end = end_of(code);
    }
    return handle_->end;
}

ChildEnd ChildProcess::wait() {
    while (!handle_->end) wait_for(std::chrono::hours(24));
    return *handle_->end;
}

ChildEnd ChildProcess::kill() {
    if (handle_->end) return *handle_->end;
    TerminateProcess(handle_->process, kKilled);
    WaitForSingleObject(handle_->process, INFINITE);
    DWORD code = kKilled;
    GetExitCodeProcess(handle_->process, &code);
    handle_->end = end_of(code);
    return *handle_->end;
}

}  // namespace kx::process
