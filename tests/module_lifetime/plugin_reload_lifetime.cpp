// A host that loads the plug-in for each job and frees it after: 2,000
// rounds of LoadLibraryExW, a CPU object made and deleted, FreeLibrary. Each
// round must leave the process as the first one left it.
#include <cstdio>
#include <string>

#include "process_figures.hpp"

namespace {

using Factory = void* (*)();
using Deleter = void (*)(void*);

// The plug-in's file, as a Windows path.
std::wstring plugin_path() {
    const std::string utf8 = KX_PLUGIN_FILE;
    std::wstring path(utf8.begin(), utf8.end());  // the build tree's path is ASCII
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

bool one_round(const std::wstring& path) {
    HMODULE plugin = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (plugin == nullptr) {
        std::printf("LoadLibraryExW failed: error %lu\n", GetLastError());
        return false;
    }
    const auto make = reinterpret_cast<Factory>(reinterpret_cast<void*>(GetProcAddress(plugin, "CommunicationCPUVA")));
    const auto remove = reinterpret_cast<Deleter>(reinterpret_cast<void*>(GetProcAddress(plugin, "DeleteCPU")));
    void* cpu = make != nullptr ? make() : nullptr;
    if (cpu != nullptr && remove != nullptr) remove(cpu);
    const bool freed = FreeLibrary(plugin) != 0;
    if (cpu == nullptr || !freed) std::printf("no CPU object, or FreeLibrary failed\n");
    return cpu != nullptr && freed;
}

}  // namespace

int main() {
    constexpr unsigned kRounds = 2000;
    const std::wstring path = plugin_path();
    kx::lifetime::test::ProcessFigures first;
    for (unsigned round = 1; round <= kRounds; ++round) {
        if (!one_round(path)) return 1;
        if (round == 1) first = kx::lifetime::test::process_figures();
        kx::lifetime::test::show_progress(round);
    }
    return kx::lifetime::test::flat("plug-in reloads", kRounds, first, kx::lifetime::test::process_figures()) ? 0 : 1;
}
