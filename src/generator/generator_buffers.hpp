// The text buffers the plug-in hands a code generator library, zero-filled
// as the contract says.
#ifndef KX_GENERATOR_GENERATOR_BUFFERS_HPP
#define KX_GENERATOR_GENERATOR_BUFFERS_HPP

#include <array>
#include <cstddef>
#include <cstring>

#include "kxcodegen.h"

namespace kx::generator {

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

// The buffer that ChangeEdevToTextcode fills, zeros before the call.
using ReverseText = std::array<char16_t, KX_GEN_REVERSE_TEXT_UNITS>;

}  // namespace kx::generator

#endif  // KX_GENERATOR_GENERATOR_BUFFERS_HPP
