// A series CPU object whose code generator is the main fake library, and the
// helpers the conversion tests share.
#ifndef KX_TESTS_CONVERSIONS_CONVERSION_FIXTURE_HPP
#define KX_TESTS_CONVERSIONS_CONVERSION_FIXTURE_HPP

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fake_generator.hpp"
#include "kxcpu_plc_va.h"
#include "series/communication_cpu_va.hpp"
#include "support/cpu_types.hpp"
#include "support/device_records.hpp"
#include "support/host_cpu.hpp"

namespace conversions_test {

using kx::test::edev;
using kx::test::kMainCpuType;

// A fresh series object on fresh fakes (scripts and log cleared). With open,
// the main fake is selected and the log is cleared after its Open.
class FakeCpu {
public:
    explicit FakeCpu(bool open = true) {
        fakegen::reset();
        fakegen::use_registry();
        cpu_ = std::make_unique<KXCommunicationCPUVA>();
        if (open) {
            EXPECT_EQ(cpu_->GeneratorBridge->Open(kMainCpuType, nullptr, 0), 0u);
        }
        fakegen::clear_log();
    }

    KXCommunicationCPUVA& object() { return *cpu_; }
    // The object as a host holds it, and its operation table.
    void* host() { return cpu_.get(); }
    const KXSeriesOperations& operations() const {
        return kx::test::series_operations(cpu_.get());
    }
    fakegen::Fake generator() const { return fakegen::fake(fakegen::Library::Main); }

private:
    std::unique_ptr<KXCommunicationCPUVA> cpu_;
};

// The entry points called, in order, without the library's name.
inline std::vector<std::string> entries_called() {
    std::vector<std::string> names;
    for (const fakegen::Call& call : fakegen::calls()) names.push_back(call.entry);
    return names;
}

// A host string that releases itself.
class HostText {
public:
    explicit HostText(std::u16string_view text)
        : s_(kx_wstr_from_utf16(text.data(), text.size())) {}
    ~HostText() { kx_wstr_release(s_); }
    HostText(const HostText&) = delete;
    HostText& operator=(const HostText&) = delete;

    kx_wstr* get() { return &s_; }
    std::u16string view() const { return {kx_wstr_units(s_), kx_wstr_length(s_)}; }

private:
    kx_wstr s_;
};

}  // namespace conversions_test

#endif  // KX_TESTS_CONVERSIONS_CONVERSION_FIXTURE_HPP
