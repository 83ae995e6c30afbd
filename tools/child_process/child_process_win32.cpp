// Child processes on Windows: CreateProcessW with exactly the handles it is
// meant to inherit, in a job that is killed when its last handle closes (so
// the child and what it starts die with this process), WaitForSingleObject,
// TerminateJobObject. A process that dies of an exception ends with the
// exception's code as its exit code.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <stdexcept>

#include "child_process/child_process.hpp"

namespace kx::process {
namespace {

constexpr DWORD kKilled = 0xC000013A;  // STATUS_CONTROL_C_EXIT, what a killed console program shows
constexpr int kStartAttempts = 3;

// UTF-8 to UTF-16 in two calls: the first measures, the second fills. An empty text returns early
// because MultiByteToWideChar fails for a length of 0.
std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), units);
    return out;
}

// A path in UTF-8 for a message, whatever its letters (path::string() throws
// for those the code page lacks).
std::string shown(const std::filesystem::path& path) {
    const std::wstring& units = path.native();
    if (units.empty()) return {};
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), out.data(), bytes, nullptr, nullptr);
    return out;
}

// A handle closed when it goes out of scope.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) noexcept : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    ~OwnedHandle() { reset(); }
    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    void reset(HANDLE handle = nullptr) noexcept {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

// One argument as the child's C runtime splits its command line again.
std::wstring quoted(const std::wstring& argument) {
    // An empty argument needs its quotes, or it would vanish from the command line.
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
        // Backslashes count as escapes only before a quote: one backslash and a quote become three
        // backslashes and a quote, while C:\x y keeps its single one.
        out.append(*at == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        out.push_back(*at);
    }
    return out + L'"';
}

// Windows ignores case in variable names, so a change to PATH has to replace an inherited Path.
bool same_name(std::wstring_view a, std::wstring_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

using EnvironmentChanges = std::vector<std::pair<std::wstring, std::optional<std::wstring>>>;

// This process's environment with the changes made, as a block of
// NUL-terminated entries ending in an empty one.
std::wstring environment_with(const EnvironmentChanges& changes) {
    std::wstring block;
    const LPWCH inherited = GetEnvironmentStringsW();
    for (const wchar_t* entry = inherited; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring_view text = entry;
        const std::wstring_view name = text.substr(0, text.find(L'=', 1));
        bool changed = false;
        for (const auto& change : changes) changed = changed || same_name(change.first, name);
        if (!changed) block.append(text).push_back(L'\0');
    }
    FreeEnvironmentStringsW(inherited);
    for (const auto& [name, value] : changes)
        if (value) block.append(name + L"=" + *value).push_back(L'\0');
    return block + L'\0';
}

// Opened inheritable: only the handle list decides which child gets it.
OwnedHandle inheritable_file(const std::filesystem::path& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    OwnedHandle file(CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        throw std::runtime_error("cannot open " + shown(path) + ": error " + std::to_string(GetLastError()));
    return file;
}

// A pipe the child reads: its read end is inheritable, the write end not.
struct Pipe {
    OwnedHandle read;
    OwnedHandle write;
};
Pipe make_input_pipe() {
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, 0))
        throw std::runtime_error("cannot make a pipe: error " + std::to_string(GetLastError()));
    Pipe pipe{OwnedHandle(read), OwnedHandle(write)};
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return pipe;
}

// The channel: a file the child writes to and this process reads as it
// grows, deleted when the last handle to it closes. Not a pipe: a probe
// writes before every call it makes, and under Wine each write to a pipe is
// a round trip to the server, about 100 us against 1 us for a file.
struct Channel {
    OwnedHandle read;   // this process's, at its own position
    OwnedHandle write;  // the child's, inheritable
};
Channel make_channel() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t path[MAX_PATH];
    const DWORD units = GetTempPathW(MAX_PATH + 1, folder);
    if (units == 0 || units > MAX_PATH || GetTempFileNameW(folder, L"kxc", 0, path) == 0)
        throw std::runtime_error("cannot make a file in the temporary folder: error " + std::to_string(GetLastError()));
    constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    Channel channel;
    channel.read = OwnedHandle(CreateFileW(path, GENERIC_READ, kShared, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!channel.read) {
        const DWORD error = GetLastError();
        DeleteFileW(path);
        throw std::runtime_error("cannot open a file in the temporary folder: error " + std::to_string(error));
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    channel.write = OwnedHandle(
        CreateFileW(path, GENERIC_WRITE, kShared, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!channel.write)
        throw std::runtime_error("cannot open a file in the temporary folder: error " + std::to_string(GetLastError()));
    return channel;
}

ChildEnd end_of(DWORD code) {
    ChildEnd end;
    // Exception codes turn negative as an int: 0xC0000005 is stored as -1073741819.
    end.code = static_cast<int>(code);
    // Tested before the exception range, which contains this code as well.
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

// The attribute list that gives the child these handles and no others.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T bytes = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
        storage_.resize(bytes);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(list_, 1, 0, &bytes) ||
            !UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            list_ = nullptr;
            throw std::runtime_error("cannot list the handles a child inherits: error " +
                                     std::to_string(GetLastError()));
        }
    }
    ~InheritedHandles() {
        if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST get() const noexcept { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// A job whose processes are killed when its last handle closes: when this
// process ends, however it ends.
OwnedHandle kill_on_close_job() {
    OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) job.reset();
    return job;
}

}  // namespace

struct ChildProcess::Handle {
    OwnedHandle process;
    OwnedHandle job;
    OwnedHandle channel;
    // Set once; from then on wait_for(), wait() and kill() answer from it.
    std::optional<ChildEnd> end;
};

ChildProcess::ChildProcess(const ChildSpec& child) : handle_(std::make_unique<Handle>()) {
    std::wstring command_line = quoted(child.program.wstring());
    for (const std::string& argument : child.arguments) command_line += L" " + quoted(wide(argument));
    EnvironmentChanges changes;
    for (const auto& [name, value] : child.environment)
        changes.emplace_back(wide(name), value ? std::optional<std::wstring>(wide(*value)) : std::nullopt);

    OwnedHandle in;
    if (child.input_bytes) {
        Pipe input = make_input_pipe();
        DWORD written = 0;
        // The pipe's buffer holds a token or two: the write does not wait.
        if (!WriteFile(input.write.get(), child.input_bytes->data(), static_cast<DWORD>(child.input_bytes->size()),
                       &written, nullptr) ||
            written != child.input_bytes->size())
            throw std::runtime_error("cannot fill a pipe: error " + std::to_string(GetLastError()));
        in = std::move(input.read);
    } else {
        in = inheritable_file(child.standard_input.empty() ? L"NUL" : child.standard_input, false);
    }
    const OwnedHandle out = inheritable_file(child.standard_output, true);
    const OwnedHandle err = inheritable_file(child.standard_error, true);
    std::vector<HANDLE> inherited = {in.get(), out.get(), err.get()};
    OwnedHandle channel_end;
    if (child.channel) {
        Channel channel = make_channel();
        handle_->channel = std::move(channel.read);
        channel_end = std::move(channel.write);
        inherited.push_back(channel_end.get());
        changes.emplace_back(wide(kChannelVariable),
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(channel_end.get())));
    }
    std::wstring environment = environment_with(changes);
    const InheritedHandles handles(inherited);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = in.get();
    startup.StartupInfo.hStdOutput = out.get();
    startup.StartupInfo.hStdError = err.get();
    startup.lpAttributeList = handles.get();
    PROCESS_INFORMATION process{};
    // Wine now and then answers ERROR_INTERNAL_ERROR when many processes
    // start at once; nothing has started then, so it is tried again.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (attempt > 0) Sleep(100);
        if (CreateProcessW(child.program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                           CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                           environment.data(), nullptr, &startup.StartupInfo, &process)) {
            error = ERROR_SUCCESS;
            break;
        }
        error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR) break;
    }
    if (error != ERROR_SUCCESS)
        throw std::runtime_error("cannot start " + shown(child.program) + ": error " + std::to_string(error));
    handle_->process.reset(process.hProcess);
    const OwnedHandle thread(process.hThread);
    // In the job before it runs a line of its own: what it starts is then in
    // the job too.
    handle_->job = kill_on_close_job();
    if (handle_->job && !AssignProcessToJobObject(handle_->job.get(), process.hProcess)) handle_->job.reset();
    ResumeThread(thread.get());
}

ChildProcess::~ChildProcess() {
    if (!handle_->end) kill();
}

std::optional<ChildEnd> ChildProcess::wait_for(std::chrono::milliseconds limit) {
    if (handle_->end) return handle_->end;
    const auto milliseconds = static_cast<DWORD>(std::clamp<long long>(limit.count(), 0, INFINITE - 1));
    const DWORD waited = WaitForSingleObject(handle_->process.get(), milliseconds);
    if (waited == WAIT_TIMEOUT) return std::nullopt;
    DWORD code = 0;
    if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(handle_->process.get(), &code)) {
        handle_->end = ChildEnd{false, 0, "lost: error " + std::to_string(GetLastError())};
    } else {
        handle_->end = end_of(code);
    }
    // What it started ends with it.
    if (handle_->job) TerminateJobObject(handle_->job.get(), kKilled);
    return handle_->end;
}

// Waits in slices of a day, 86,400,000 ms, which fits a DWORD.
ChildEnd ChildProcess::wait() {
    while (!handle_->end) wait_for(std::chrono::hours(24));
    return *handle_->end;
}

ChildEnd ChildProcess::kill() {
    if (handle_->end) return *handle_->end;
    if (!handle_->job || !TerminateJobObject(handle_->job.get(), kKilled))
        TerminateProcess(handle_->process.get(), kKilled);
    WaitForSingleObject(handle_->process.get(), INFINITE);
    DWORD code = kKilled;
    GetExitCodeProcess(handle_->process.get(), &code);
    handle_->end = end_of(code);
    return *handle_->end;
}

void ChildProcess::terminate() { kill(); }

std::string ChildProcess::read_channel(std::chrono::milliseconds limit) {
    std::string bytes;
    if (!handle_->channel) return bytes;
    const auto until = std::chrono::steady_clock::now() + limit;
    constexpr DWORD kChunk = 64 * 1024;
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kChunk);
        DWORD got = 0;
        // At the end of what the child has written so far it reads nothing.
        if (!ReadFile(handle_->channel.get(), bytes.data() + at, kChunk, &got, nullptr)) got = 0;
        bytes.resize(at + got);
        if (bytes.size() >= (1u << 20)) return bytes;
        if (got == 0) {
            if (!bytes.empty() || std::chrono::steady_clock::now() >= until) return bytes;
            Sleep(1);
        }
    }
}

std::unique_ptr<ParentChannel> ParentChannel::take() {
    const std::wstring name = wide(kChannelVariable);
    wchar_t value[32];
    const DWORD units = GetEnvironmentVariableW(name.c_str(), value, 32);
    if (units == 0 || units >= 32) return nullptr;
    SetEnvironmentVariableW(name.c_str(), nullptr);
    const auto handle = static_cast<std::intptr_t>(std::wcstoull(value, nullptr, 10));
    SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
    return std::unique_ptr<ParentChannel>(new ParentChannel(handle));
}

ParentChannel::~ParentChannel() { CloseHandle(reinterpret_cast<HANDLE>(descriptor_)); }

bool ParentChannel::write(std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(descriptor_), bytes.data(), static_cast<DWORD>(bytes.size()),
                       &written, nullptr) ||
            written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace kx::process
