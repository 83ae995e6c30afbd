// What a DLL that leaks on unload uses up in the process: TLS indexes,
// handles, private committed memory. A host run all day must see them flat
// once the first round has warmed everything up. The TLS index and the
// handle a new event gets are the lowest free ones, so a leak moves them up
// even where the system does not count handles (Wine answers 0).
#ifndef KX_TESTS_MODULE_LIFETIME_PROCESS_FIGURES_HPP
#define KX_TESTS_MODULE_LIFETIME_PROCESS_FIGURES_HPP

#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>

namespace kx::lifetime::test {

struct ProcessFigures {
    DWORD next_tls_index = 0;
    DWORD handles = 0;
    std::uintptr_t next_handle = 0;
    SIZE_T private_bytes = 0;
};

inline ProcessFigures process_figures() {
    ProcessFigures figures;
    figures.next_tls_index = TlsAlloc();
    TlsFree(figures.next_tls_index);
    GetProcessHandleCount(GetCurrentProcess(), &figures.handles);
    const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    figures.next_handle = reinterpret_cast<std::uintptr_t>(event);
    CloseHandle(event);
    PROCESS_MEMORY_COUNTERS memory{};
    // The commit charge: the private memory committed.
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) figures.private_bytes = memory.PagefileUsage;
    return figures;
}

// The figures now, on one line; at rounds 10, 100, 1000 ..., so that a run
// the system ends on the way still shows how far the figures had moved.
inline void show_progress(unsigned round) {
    unsigned power = 10;
    while (power < round) power *= 10;
    if (power != round) return;
    const ProcessFigures now = process_figures();
    std::printf("round %u: next TLS index %lu, next handle 0x%llx, private memory %llu KiB\n", round,
                now.next_tls_index, static_cast<unsigned long long>(now.next_handle),
                static_cast<unsigned long long>(now.private_bytes / 1024));
    std::fflush(stdout);
}

// Private memory may move by what the heap keeps for itself; a DLL that
// leaks its runtime on every unload takes 19 KiB (73 KiB on x86-64) a round.
inline constexpr SIZE_T kMemorySlack = 2u << 20;

// Prints the figures after the first and the last round; true when they are flat.
inline bool flat(const char* what, unsigned rounds, const ProcessFigures& first, const ProcessFigures& last) {
    const auto kib = [](SIZE_T bytes) { return static_cast<unsigned long long>(bytes / 1024); };
    std::printf("%s: after round 1 / after round %u: next TLS index %lu / %lu, handle count %lu / %lu, "
                "next handle 0x%llx / 0x%llx, private memory %llu KiB / %llu KiB\n",
                what, rounds, first.next_tls_index, last.next_tls_index, first.handles, last.handles,
                static_cast<unsigned long long>(first.next_handle), static_cast<unsigned long long>(last.next_handle),
                kib(first.private_bytes), kib(last.private_bytes));
    const bool memory_flat = last.private_bytes <= first.private_bytes + kMemorySlack;
    const bool is_flat = last.next_tls_index == first.next_tls_index && last.handles == first.handles &&
                         last.next_handle == first.next_handle && memory_flat;
    if (!is_flat) std::printf("%s: NOT flat (memory may grow by %llu KiB)\n", what, kib(kMemorySlack));
    return is_flat;
}

}  // namespace kx::lifetime::test

#endif  // KX_TESTS_MODULE_LIFETIME_PROCESS_FIGURES_HPP
