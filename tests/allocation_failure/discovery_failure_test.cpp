// The registry reads of discovery with every allocation failing in turn: a
// value the registry could not read for lack of memory says so, and is
// never taken for a missing key or value (which would end discovery as if
// the registry named no library).
#include <gtest/gtest.h>

#include <new>

#include "failure_loop.hpp"
#include "bridge/registry_value.hpp"
#include "kxplatform.h"

namespace {

using kx::bridge::GeneratorKind;
using kx::bridge::LibraryLocation;
using kx::bridge::ValueProblem;

TEST(DiscoveryAllocationFailure, ARegistryOutOfMemoryIsNoMissingValue) {
    ASSERT_EQ(kx_registry_use_file(KX_REFERENCE_REGISTRY), 0);
    for (const GeneratorKind kind : {GeneratorKind::Main, GeneratorKind::Pkt, GeneratorKind::Tl}) {
        SCOPED_TRACE(static_cast<int>(kind));
        std::size_t out_of_memory = 0;
        kxtest::for_each_failing_allocation([&](kxtest::FailureRun& run) {
            try {
                const LibraryLocation location = run.failing([&] { return kx::bridge::locate_library(kind); });
                if (location.found()) return;
                const ValueProblem problem =
                    location.install_path.read() ? location.name->problem : location.install_path.problem;
                EXPECT_EQ(problem, ValueProblem::OutOfMemory);
                ++out_of_memory;
            } catch (const std::bad_alloc&) {
            }
        });
        EXPECT_GT(out_of_memory, 0u);
    }
}

}  // namespace
