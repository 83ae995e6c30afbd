// The check-converts as a host calls them: through the exports, on a series
// CPU object whose main code generator library is the scriptable fake.
#ifndef KX_TESTS_CHECK_CONVERT_SUPPORT_HPP
#define KX_TESTS_CHECK_CONVERT_SUPPORT_HPP

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string_view>

#include "fake_generator.hpp"
#include "kxcpu_plc_va.h"
#include "kxdevcode.h"
#include "support/cpu_types.hpp"
#include "support/device_records.hpp"
#include "support/host_request.hpp"
#include "support/series_cpu_test.hpp"

namespace kx::check_convert::test {

// The helpers all test folders share.
using namespace kx::test;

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

// A series CPU object whose main code generator library is the fake; the
// scripts start empty for every test.
class CheckConvertTest : public SeriesCpuTest {
protected:
    void SetUp() override {
        SeriesCpuTest::SetUp();
        if (HasFatalFailure()) return;
        DeviceCheckTableMake2(cpu(), nullptr, kMainCpuType);
    }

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

    std::uint32_t run(Op op, HostRequest& request) { return test::run(op, cpu(), request.get()); }

    fakegen::Fake gen_ = fakegen::fake(fakegen::Library::Main);
};

}  // namespace kx::check_convert::test

#endif  // KX_TESTS_CHECK_CONVERT_SUPPORT_HPP
