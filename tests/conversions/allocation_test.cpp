// The conversion path allocates nothing: every global operator new of this
// executable (and so of the plug-in code and the platform library in it) is
// counted while a conversion runs. The generator is a library that itself
// allocates nothing, so every count is the plug-in's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "kxcpu_plc_va.h"
#include "series/communication_cpu_va.hpp"
#include "support/cpu_types.hpp"
#include "support/device_records.hpp"
#include "support/reg_string.hpp"
#include "support/replaced_new.hpp"
#include "support/short_install_path.hpp"

namespace {

using kx::test::edev;

// Allocations made by f, run once unobserved first so that the bridge has
// bound its entry points.
template <class F>
long allocations_of(F f) {
    f();
    const long before = kx::test::allocations_made();
    f();
    return kx::test::allocations_made() - before;
}

std::string registry_text() {
    const std::string install =
        kx::test::reg_string(kx::test::short_install_path(KX_QUIET_GENERATOR_DIR));
    return "Windows Registry Editor Version 5.00\n\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\CurrentVersion]\n"
           "\"InstallPath\"=" + install + "\n\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZANDOVER\\Quillon\\CodeGeneratorW]\n"
           "\"CodeGeneratorName\"=\"libquietgen.so\"\n";
}

class ConversionAllocations : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(kx_registry_use_text(registry_text().c_str()), 0);
        cpu_ = std::make_unique<KXCommunicationCPUVA>();
        ASSERT_EQ(cpu_->GeneratorBridge->Open(kx::test::kMainCpuType, nullptr, 0), 0u);
    }
    void TearDown() override {
        for (kx_wstr& s : texts_) kx_wstr_release(s);
    }

    const KXSeriesOperations& operations() const {
        return *reinterpret_cast<const KXSeriesOperations*>(kxcpu_operations(cpu_.get()));
    }

    // Texts through every step: a plain device, a number prefix, the
    // extended file register rewrite with a suffix, both together.
    kx_wstr texts_[4] = {kx_wstr_from_utf8("D100"), kx_wstr_from_utf8("5\tD100"),
                         kx_wstr_from_utf8("ER1\\R10"), kx_wstr_from_utf8("5\tER1\\R10.3")};
    std::unique_ptr<KXCommunicationCPUVA> cpu_;
};

TEST_F(ConversionAllocations, NoneInTheExtendedConversions) {
    const KXEDeviceConvertFn KXSeriesOperations::*slots[] = {
        &KXSeriesOperations::EDeviceConvert,
        &KXSeriesOperations::EDeviceConvertEX,
        &KXSeriesOperations::EDeviceDetailConvert,
        &KXSeriesOperations::EDeviceConvertNoRangeCheck,
        &KXSeriesOperations::EDeviceConvertNoRangeCheckEX,
        &KXSeriesOperations::EDeviceDetailConvertNoRangeCheck,
    };
    for (const auto slot : slots) {
        for (kx_wstr& text : texts_) {
            EDevCode record{};
            std::int32_t count = 10;
            std::uint32_t access_size = 0;
            std::uint32_t address_word = 0;
            std::uint32_t result = 1;
            EXPECT_EQ(allocations_of([&] {
                          result = (operations().*slot)(cpu_.get(), &text, &record, &count,
                                                        &access_size, &address_word);
                      }),
                      0);
            EXPECT_EQ(result, KXCPU_OK);
        }
    }
}

TEST_F(ConversionAllocations, NoneInTheDispatchOfConversions) {
    struct Route {
        bool ex;
        std::uint32_t kind;
    };
    const Route routes[] = {{false, KXCPU_KIND_CONVERT},      {false, KXCPU_KIND_DETAIL},
                            {false, KXCPU_KIND_NO_RANGE_CHECK},
                            {false, KXCPU_KIND_DETAIL_NO_RANGE_CHECK},
                            {true, KXCPU_KIND_CONVERT},       {true, KXCPU_KIND_NO_RANGE_CHECK}};
    for (const Route& route : routes) {
        SCOPED_TRACE(std::to_string(route.kind));
        EDevCode record{};
        std::int32_t count = 10;
        std::uint32_t access_size = 0;
        std::uint32_t address_word = 0;
        std::uintptr_t words[6] = {0,
                                   reinterpret_cast<std::uintptr_t>(&texts_[3]),
                                   reinterpret_cast<std::uintptr_t>(&record),
                                   reinterpret_cast<std::uintptr_t>(&count),
                                   reinterpret_cast<std::uintptr_t>(&access_size),
                                   reinterpret_cast<std::uintptr_t>(&address_word)};
        DeviceConvertRequest request{route.kind, words};
        const KXCpuOperations& table = operations().Base;
        std::uint32_t result = 1;
        EXPECT_EQ(allocations_of([&] {
                      result = route.ex ? table.DeviceConvertEX(cpu_.get(), &request)
                                        : table.DeviceConvert(cpu_.get(), &request);
                  }),
                  0);
        EXPECT_EQ(result, KXCPU_OK);
    }
}

// Kind 3 gives the host a new string when it has none to reuse: that one
// allocation and no other (which also shows that the count sees the
// plug-in's allocations); handed that string again, it writes into it.
TEST_F(ConversionAllocations, OneForTheReverseConversionsNewStringNoneForAReusedOne) {
    const EDevCode record = edev({.DeviceCode = 0x20, .ExtDeviceCode = 0xD8, .DeviceNumber = 100,
                          .ExtNumber = 5});
    kx_wstr text = nullptr;
    std::uintptr_t words[3] = {0, reinterpret_cast<std::uintptr_t>(&text),
                               reinterpret_cast<std::uintptr_t>(&record)};
    DeviceConvertRequest request{KXCPU_KIND_TEXT, words};
    std::uint32_t result = 1;
    EXPECT_EQ(allocations_of([&] {
                  kx_wstr_release(std::exchange(text, nullptr));
                  result = operations().Base.DeviceConvert(cpu_.get(), &request);
              }),
              1);
    EXPECT_EQ(result, KXCPU_OK);
    EXPECT_EQ(std::u16string_view(kx_wstr_units(text), kx_wstr_length(text)), u"D100");
    const kx_wstr given = text;
    EXPECT_EQ(allocations_of([&] { result = operations().Base.DeviceConvert(cpu_.get(), &request); }),
              0);
    EXPECT_EQ(result, KXCPU_OK);
    EXPECT_EQ(text, given);
    EXPECT_EQ(std::u16string_view(kx_wstr_units(text), kx_wstr_length(text)), u"D100");
    kx_wstr_release(text);
}

}  // namespace
