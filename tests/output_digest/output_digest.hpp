// A 64-bit FNV-1a digest of what a sequence of calls gave the host. Each
// call's outputs are collected as bytes (fields little-endian, whatever the
// platform, texts as their length and UTF-16 units) and folded in; with a
// dump file named, each call is also written there as a line, so that two
// builds whose digests differ can be compared call by call.
#ifndef KX_TESTS_OUTPUT_DIGEST_OUTPUT_DIGEST_HPP
#define KX_TESTS_OUTPUT_DIGEST_OUTPUT_DIGEST_HPP

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "kxdevcode.h"

namespace kx::output_digest::test {

// The outputs of one call.
class Outputs {
public:
    Outputs& u8(std::uint8_t value) {
        bytes_.push_back(static_cast<char>(value));
        return *this;
    }
    Outputs& u16(std::uint16_t value) { return u8(static_cast<std::uint8_t>(value)).u8(static_cast<std::uint8_t>(value >> 8)); }
    Outputs& u32(std::uint32_t value) { return u16(static_cast<std::uint16_t>(value)).u16(static_cast<std::uint16_t>(value >> 16)); }
    Outputs& bytes(const void* data, std::size_t size) {
        bytes_.append(static_cast<const char*>(data), size);
        return *this;
    }
    Outputs& text(std::u16string_view units) {
        u32(static_cast<std::uint32_t>(units.size()));
        for (const char16_t unit : units) u16(unit);
        return *this;
    }
    Outputs& record(const EDevCode& r) {
        u8(r.DeviceCode).u8(r.ExtDeviceCode).u32(r.DeviceNumber).u32(r.ExtNumber);
        return u16(r.Flags).u16(r.ExtraWord).u8(r.ExtraFlags).u8(r.ExtraByte);
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

class Digest {
public:
    // dump: null, or the file each call is written to as a line.
    Digest(std::FILE* dump, std::string_view label) : dump_(dump), label_(label) {}

    void add(std::size_t input, const Outputs& outputs) {
        for (const char c : outputs.bytes()) {
            value_ ^= static_cast<unsigned char>(c);
            value_ *= 0x100000001B3u;
        }
        if (dump_ == nullptr) return;
        std::fprintf(dump_, "%s\t%zu\t", label_.c_str(), input);
        for (const char c : outputs.bytes()) std::fprintf(dump_, "%02X", static_cast<unsigned char>(c));
        std::fputc('\n', dump_);
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325u;
    std::FILE* dump_;
    std::string label_;
};

}  // namespace kx::output_digest::test

#endif  // KX_TESTS_OUTPUT_DIGEST_OUTPUT_DIGEST_HPP
