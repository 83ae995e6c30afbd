// Runs a scenario once for each allocation its operation makes, with that
// allocation failing, until a run in which the operation makes no more; every
// run must leave as many allocations live as before it.
#ifndef KX_TESTS_ALLOCATION_FAILURE_FAILURE_LOOP_HPP
#define KX_TESTS_ALLOCATION_FAILURE_FAILURE_LOOP_HPP

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

#include "fake_generator.hpp"
#include "support/replaced_new.hpp"

namespace kxtest {

// One run: the operation under test runs inside failing(), with allocation n
// of it failing; setup and checks run outside it.
class FailureRun {
public:
    explicit FailureRun(std::size_t n) noexcept : n_(n) {}

    template <class Operation>
    decltype(auto) failing(Operation&& operation) {
        const kx::test::FailAllocation failure(static_cast<long>(n_));
        struct Record {
            const kx::test::FailAllocation& failure;
            bool& reached;
            ~Record() { reached = failure.happened(); }
        } const record{failure, reached_};
        return std::forward<Operation>(operation)();
    }

    std::size_t n() const noexcept { return n_; }
    // The failing allocation was reached in the last failing() call.
    bool failed() const noexcept { return reached_; }

private:
    std::size_t n_;
    bool reached_ = false;
};

// Calls scenario(run) for n = 0, 1, ... until run.failing() is no longer
// reached. A first run without a failure warms up what is made once and kept
// (the fake generator's log buffer, first-use state); the log is emptied
// around each run, so that what it holds does not count as a leak.
template <class Scenario>
void for_each_failing_allocation(Scenario&& scenario) {
    FailureRun warm_up(static_cast<std::size_t>(-1));
    scenario(warm_up);
    constexpr std::size_t kRunLimit = 100000;
    for (std::size_t n = 0; n < kRunLimit; ++n) {
        SCOPED_TRACE(::testing::Message() << "allocation " << n << " fails");
        fakegen::clear_log();
        const long live = kx::test::live_blocks();
        FailureRun run(n);
        scenario(run);
        fakegen::clear_log();
        // A failed check keeps its message: the count is only meaningful without one.
        if (!::testing::Test::HasFailure()) {
            EXPECT_EQ(kx::test::live_blocks(), live) << "allocations leaked";
        }
        if (!run.failed() || ::testing::Test::HasFatalFailure()) return;
    }
    ADD_FAILURE() << "the operation never ran without a failing allocation";
}

}  // namespace kxtest

#endif  // KX_TESTS_ALLOCATION_FAILURE_FAILURE_LOOP_HPP
