// Every allocation a factory makes, failing in turn: the factory gives null or
// a working object, and nothing leaks. The registry points at the fake code
// generator libraries, so the bridge really loads them in each run.
#include <gtest/gtest.h>

#include "failure_loop.hpp"
#include "fake_generator.hpp"
#include "kxcpu_plc_va.h"

namespace {

struct Factory {
    const char* name;
    void* (*make)();
    bool series;
};
const Factory kFactories[] = {
    {"CommunicationCPU", CommunicationCPU, false},
    {"CommunicationCPUVA", CommunicationCPUVA, true},
    {"CommunicationCPUVA10", CommunicationCPUVA10, true},
    {"CommunicationCPUVA20", CommunicationCPUVA20, true},
    {"CommunicationCPUVA30", CommunicationCPUVA30, true},
    {"CommunicationCPUVA40", CommunicationCPUVA40, true},
    {"CommunicationCPUVA50", CommunicationCPUVA50, true},
    {"CommunicationCPUVK60", CommunicationCPUVK60, true},
    {"CommunicationCPUVN70", CommunicationCPUVN70, true},
    {"CommunicationCPUVP81", CommunicationCPUVP81, true},
    {"CommunicationCPUVP82", CommunicationCPUVP82, true},
};

TEST(FactoryAllocationFailure, NullOrAWorkingObject) {
    fakegen::reset();
    fakegen::use_registry();
    for (const Factory& factory : kFactories) {
        SCOPED_TRACE(factory.name);
        kxtest::for_each_failing_allocation([&](kxtest::FailureRun& run) {
            void* cpu = run.failing([&] { return factory.make(); });
            if (run.n() == 0 || !run.failed()) {
                // The object's own memory is the first allocation.
                EXPECT_EQ(cpu == nullptr, run.failed());
            }
            if (cpu != nullptr) {
                const std::uint32_t expected_size = factory.series ? 232 : KXCPU_NOT_PROVIDED;
                EXPECT_EQ(DevicePointTableSizeGet(cpu), expected_size);
                DeleteCPU(cpu);
            }
            EXPECT_EQ(fakegen::live_objects(), 0u) << "every generator object deleted";
        });
    }
}

TEST(FactoryAllocationFailure, TheBridgeLoadsTheFakes) {
    fakegen::reset();
    fakegen::use_registry();
    void* cpu = CommunicationCPUVA();
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(fakegen::live_objects(), 3u);
    DeleteCPU(cpu);
}

}  // namespace
