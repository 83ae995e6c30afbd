// The check-converts as a host calls them: a series CPU object from the
// plug-in's factory, its main code generator library the scriptable fake,
// and a request record that owns its two strings.
#ifndef KX_TESTS_CHECK_CONVERT_SUPPORT_HPP
#define KX_TESTS_CHECK_CONVERT_SUPPORT_HPP

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "fake_generator.hpp"
#include "kxcpu_plc_va.h"
#include "kxdevcode.h"
#include "kxplatform.h"

inline bool operator==(const EDevCode& a, const EDevCode& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

namespace kx::check_convert::test {

// A field the operation has not written.
inline constexpr std::uint32_t kUntouched = 0xEEEEEEEEu;
inline constexpr std::u16string_view kUntouchedText = u"untouched";
inline constexpr std::uint32_t kNoPointCount = 0xFFFFFFFFu;

// The four check-converts, in the order of the operation table's enum.
enum class Op { Check, CheckEX, CheckNoRangeCheck, CheckNoRangeCheckEX };

inline const char* name_of(Op op) {
    switch (op) {
    case Op::Check: return "DeviceCheckConvert";
    case Op::CheckEX: return "DeviceCheckConvertEX";
    case Op::CheckNoRangeCheck: return "DeviceCheckConvertNoRangeCheck";
    case Op::CheckNoRangeCheckEX: return "DeviceCheckConvertNoRangeCheckEX";
    }
    return "?";
}
inline void PrintTo(Op op, std::ostream* os) { *os << name_of(op); }

inline constexpr Op kAllOps[] = {Op::Check, Op::CheckEX, Op::CheckNoRangeCheck,
                                 Op::CheckNoRangeCheckEX};

// Through the exports, as a host calls them.
inline std::uint32_t run(Op op, void* cpu, DeviceCheckConvertRequest* request) {
    switch (op) {
    case Op::Check: return DeviceCheckConvert(cpu, request);
    case Op::CheckEX: return DeviceCheckConvertEX(cpu, request);
    case Op::CheckNoRangeCheck: return DeviceCheckConvertNoRangeCheck(cpu, request);
    case Op::CheckNoRangeCheckEX: return DeviceCheckConvertNoRangeCheckEX(cpu, request);
    }
    return 0xDEADu;
}

inline EDevCode record(std::uint8_t code, std::uint32_t number = 0, std::uint8_t ext_code = 0,
                       std::uint32_t ext_number = 0, std::uint16_t flags = 0) {
    EDevCode r{};
    r.DeviceCode = code;
    r.ExtDeviceCode = ext_code;
    r.DeviceNumber = number;
    r.ExtNumber = ext_number;
    r.Flags = flags;
    return r;
}

inline std::u16string units_of(kx_wstr s) { return {kx_wstr_units(s), kx_wstr_length(s)}; }

// A request as a host fills it: every output preset to a value that shows
// whether it was written.
class HostRequest {
public:
    explicit HostRequest(std::u16string_view text, std::uint32_t detail_flag = 0) {
        request_.Text = kx_wstr_from_utf16(text.data(), text.size());
        request_.PointCount = kNoPointCount;
        request_.DetailFlag = detail_flag;
        request_.ResultText = kx_wstr_from_utf16(kUntouchedText.data(), kUntouchedText.size());
        request_.AddressWord = kUntouched;
        request_.AccessSize = kUntouched;
        request_.Radix = kUntouched;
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

// A series CPU object whose main code generator library is the fake; the
// scripts start empty for every test.
class CheckConvertTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kMainCpuType = 0x0001;

    void SetUp() override {
        fakegen::reset();
        fakegen::use_registry();
        cpu_ = CommunicationCPUVA();
        ASSERT_NE(cpu_, nullptr);
        DeviceCheckTableMake2(cpu_, nullptr, kMainCpuType);
    }
    void TearDown() override { DeleteCPU(cpu_); }

    // The generator decodes designation (the text after every number prefix)
    // to the record, of the given kind.
    void script(std::u16string_view designation, const EDevCode& record, std::int16_t kind = 2) {
        gen_.edev(designation, record);
        gen_.on_device("CheckEDeviceKind", record.DeviceCode).kind(kind);
        gen_.on_device("CheckEDeviceKindDetail", record.DeviceCode).kind(kind);
    }
    // The detail value the kind check gives for the device code (2 unless told).
    void detail(std::uint8_t device_code, std::int16_t value, std::int16_t kind = 2) {
        gen_.on_device("CheckEDeviceKindDetail", device_code).kind(kind).detail(value);
    }

    std::uint32_t run(Op op, HostRequest& request) { return test::run(op, cpu_, request.get()); }

    void* cpu_ = nullptr;
    fakegen::Fake gen_ = fakegen::fake(fakegen::Library::Main);
};

}  // namespace kx::check_convert::test

#endif  // KX_TESTS_CHECK_CONVERT_SUPPORT_HPP
