// A DeviceConvert or DeviceConvertEX request as a host fills it: the
// designation's string, a record buffer preset with a fill byte so that what
// the call wrote shows, the point count and the two words it receives.
// Shared with the fuzz targets (kx::host_requests, host_requests.cmake):
// it includes public headers only.
#ifndef KX_TESTS_SUPPORT_HOST_CONVERSION_HPP
#define KX_TESTS_SUPPORT_HOST_CONVERSION_HPP

#include <array>
#include <cstdint>
#include <cstring>

#include "kxcpu_plc_va.h"

namespace kx::test {

class HostConversion {
public:
    explicit HostConversion(kx_wstr text, std::int32_t points = KXCPU_NONE, std::uint8_t fill = 0)
        : text_(text), points_(points) {
        record_.fill(fill);
    }

    // DeviceConvert (or DeviceConvertEX) of the request kind; the result.
    std::uint32_t run(void* cpu, std::uint32_t kind, bool ex = false) {
        std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {
            0, reinterpret_cast<std::uintptr_t>(&text_), reinterpret_cast<std::uintptr_t>(record_.data()),
            reinterpret_cast<std::uintptr_t>(&points_), reinterpret_cast<std::uintptr_t>(&access_size_),
            reinterpret_cast<std::uintptr_t>(&address_word_)};
        DeviceConvertRequest request{kind, words};
        return ex ? DeviceConvertEX(cpu, &request) : DeviceConvert(cpu, &request);
    }

    kx_wstr text() const { return text_; }  // the word the request points at
    const std::array<std::uint8_t, sizeof(EDevCode)>& record_bytes() const { return record_; }
    EDevCode record() const {
        EDevCode record;
        std::memcpy(&record, record_.data(), sizeof record);
        return record;
    }
    std::int32_t points() const { return points_; }
    std::uint32_t access_size() const { return access_size_; }
    std::uint32_t address_word() const { return address_word_; }

private:
    kx_wstr text_;
    std::array<std::uint8_t, sizeof(EDevCode)> record_;
    std::int32_t points_;
    std::uint32_t access_size_ = 0;
    std::uint32_t address_word_ = 0;
};

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_HOST_CONVERSION_HPP
