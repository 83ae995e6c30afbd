// A fixture over a series CPU object made after the fake code generator
// libraries are reset (scripts and log cleared) and their registry is in
// place. The test links kx::fakegen and the plug-in.
#ifndef KX_TESTS_SUPPORT_SERIES_CPU_TEST_HPP
#define KX_TESTS_SUPPORT_SERIES_CPU_TEST_HPP

#include <gtest/gtest.h>

#include "fake_generator.hpp"
#include "kxcpu_plc_va.h"
#include "support/host_cpu.hpp"

namespace kx::test {

class SeriesCpuTest : public ::testing::Test {
protected:
    void SetUp() override { make_cpu(); }
    // Replaces the object by a new one on fresh fakes.
    void make_cpu() {
        cpu_.reset();
        fakegen::reset();
        fakegen::use_registry();
        cpu_.reset(CommunicationCPUVA());
        ASSERT_NE(cpu_, nullptr);
    }
    void* cpu() const { return cpu_.get(); }
    const KXSeriesOperations& ops() const { return series_operations(cpu()); }

    CpuPtr cpu_;
};

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_SERIES_CPU_TEST_HPP
