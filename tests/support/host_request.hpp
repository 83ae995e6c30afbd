// A check-convert request as a host fills it: it owns its two strings, and
// every output is preset to a value that shows whether the call wrote it.
#ifndef KX_TESTS_SUPPORT_HOST_REQUEST_HPP
#define KX_TESTS_SUPPORT_HOST_REQUEST_HPP

#include <cstdint>
#include <string>
#include <string_view>

#include "kxcpu_plc_va.h"
#include "support/host_text.hpp"

namespace kx::test {

// What a host's output holds when the call has not written it.
inline constexpr std::uint32_t kUnwritten = 0xEEEEEEEEu;
inline constexpr std::u16string_view kUnwrittenText = u"unwritten";
// PointCount when the host asks for no point count check.
inline constexpr std::uint32_t kNoPointCount = 0xFFFFFFFFu;

class HostRequest {
public:
    explicit HostRequest(std::u16string_view text, std::uint32_t detail_flag = 0,
                         std::uint32_t point_count = kNoPointCount) {
        request_.Text = kx_wstr_from_utf16(text.data(), text.size());
        request_.PointCount = point_count;
        request_.DetailFlag = detail_flag;
        request_.ResultText = kx_wstr_from_utf16(kUnwrittenText.data(), kUnwrittenText.size());
        request_.AddressWord = kUnwritten;
        request_.AccessSize = kUnwritten;
        request_.Radix = kUnwritten;
    }
    ~HostRequest() {
        kx_wstr_release(request_.Text);
        kx_wstr_release(request_.ResultText);
    }
    HostRequest(const HostRequest&) = delete;
    HostRequest& operator=(const HostRequest&) = delete;

    DeviceCheckConvertRequest* get() { return &request_; }
    DeviceCheckConvertRequest* operator->() { return &request_; }
    std::u16string result_text() const { return units_of(request_.ResultText); }
    std::u16string text() const { return units_of(request_.Text); }

private:
    DeviceCheckConvertRequest request_{};
};

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_HOST_REQUEST_HPP
