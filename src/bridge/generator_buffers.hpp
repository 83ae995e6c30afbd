// The memory the plug-in hands a code generator library: the text buffers,
// zero-filled as the contract says, and every output with room behind it.
//
// A library that writes more than its contract allows (a DevCode as a whole
// EDevCode, a 32-bit value into a 16-bit kind, a text past its 128 units, a
// second entry behind the monitor list) then writes into slack that the
// plug-in never reads, not over the plug-in's own stack. Only what the
// contract names is read back and copied out. The slack costs stack only:
// nothing fills it.
#ifndef KX_BRIDGE_GENERATOR_BUFFERS_HPP
#define KX_BRIDGE_GENERATOR_BUFFERS_HPP

#include <array>
#include <cstddef>
#include <cstring>

#include "kxcodegen.h"

namespace kx::bridge {

// Zeroes the units 16 bytes at a time. (GCC makes a fill of a few hundred
// bytes a rep stos, slow to start and counted by callgrind as one
// instruction per 8 bytes: 25 for the text buffer, where these stores are
// 13.)
template <std::size_t N>
void zero_fill(std::array<char16_t, N>& units) noexcept {
    constexpr std::size_t kChunk = 16;
    constexpr std::size_t kTail = sizeof units % kChunk;
    constexpr unsigned char kZeros[kChunk] = {};
    auto* bytes = reinterpret_cast<unsigned char*>(units.data());
#pragma GCC unroll 16
    for (std::size_t at = 0; at + kChunk <= sizeof units; at += kChunk) std::memcpy(bytes + at, kZeros, kChunk);
    if constexpr (kTail != 0) std::memcpy(bytes + sizeof units - kTail, kZeros, kTail);
}

// The buffer that ChangeTextToDevcode and ChangeTextToEdevcode read: the
// text, its NUL and zeros to the end.
using GeneratorText = std::array<char16_t, KX_GEN_TEXT_UNITS>;

// Room behind an output, by default: a DevCode then holds a whole EDevCode
// and more, any single value 16 bytes more than its width.
inline constexpr std::size_t kOutputSlack = 16;

// One output of an entry point: the value (zero-initialized) and slack.
template <class T, std::size_t Slack = kOutputSlack>
struct Output {
    T value{};
    unsigned char slack[Slack];

    T* get() noexcept { return &value; }
};

// The buffer that ChangeEdevToTextcode fills: 128 units, zeros before the
// call, and as many again behind them, for a library that takes the
// "256-byte buffer" for 256 units.
struct ReverseText {
    std::array<char16_t, KX_GEN_REVERSE_TEXT_UNITS> units;
    char16_t slack[KX_GEN_REVERSE_TEXT_UNITS];

    ReverseText() noexcept { zero_fill(units); }
    char16_t* get() noexcept { return units.data(); }
};

// The monitor list of one entry that DeviceSequenceConvert hands over, with
// room for three entries more behind it.
using MonitorEntry = Output<EDevCode, 3 * sizeof(EDevCode)>;

}  // namespace kx::bridge

#endif  // KX_BRIDGE_GENERATOR_BUFFERS_HPP
