// CPU objects as the end-to-end tests hold them: made by one of the plug-in's
// factories, their code generator library opened with DeviceCheckTableMake2
// for a CPU type. The registry is the build tree's default file, which names
// the reference code generator library under all three generator keys.
#ifndef KX_TESTS_END_TO_END_OPENED_CPU_TEST_HPP
#define KX_TESTS_END_TO_END_OPENED_CPU_TEST_HPP

#include <gtest/gtest.h>

#include "support/cpu_types.hpp"
#include "support/host_cpu.hpp"
#include "support/parameter_items.hpp"

namespace kx::end_to_end::test {

using namespace kx::test;

// The series object with the main library opened.
class OpenedCpuTest : public ::testing::Test {
protected:
    OpenedCpuTest() { cpu.open(); }
    HostCpu cpu;
};

}  // namespace kx::end_to_end::test

#endif  // KX_TESTS_END_TO_END_OPENED_CPU_TEST_HPP
