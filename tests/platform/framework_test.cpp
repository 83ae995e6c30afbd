/*
 * Checks the framework's table of registered names from one thread and from many. A name counts as
 * registered until it has been unregistered as often as it was registered, so the tests raise and
 * lower that count and look at the answer in between. The table outlives a single test, so each
 * test takes back what it registered.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kxplatform.h"

namespace {

TEST(FrameworkRegistration, RegistrationsAreCounted) {
    EXPECT_EQ(kx_framework_is_registered("KX_TEST_MODULE"), 0);
    // Two registrations give a count of 2: the first unregister leaves 1 and the name still
    // answers 1, the second leaves 0.
    EXPECT_EQ(kx_framework_register("KX_TEST_MODULE"), 0);
    EXPECT_EQ(kx_framework_register("KX_TEST_MODULE"), 0);
    EXPECT_EQ(kx_framework_is_registered("KX_TEST_MODULE"), 1);
    EXPECT_EQ(kx_framework_is_registered("kx_test_module"), 0);  // names are exact
    kx_framework_unregister("KX_TEST_MODULE");
    EXPECT_EQ(kx_framework_is_registered("KX_TEST_MODULE"), 1);
    kx_framework_unregister("KX_TEST_MODULE");
    EXPECT_EQ(kx_framework_is_registered("KX_TEST_MODULE"), 0);
    kx_framework_unregister("KX_TEST_MODULE");  // not registered: nothing happens
    EXPECT_EQ(kx_framework_register("KX_TEST_MODULE"), 0);
    EXPECT_EQ(kx_framework_is_registered("KX_TEST_MODULE"), 1);
    kx_framework_unregister("KX_TEST_MODULE");
}

TEST(FrameworkRegistration, NoName) {
    EXPECT_EQ(kx_framework_register(nullptr), -1);
    EXPECT_EQ(kx_framework_register(""), -1);
    EXPECT_EQ(kx_framework_is_registered(nullptr), 0);
    EXPECT_EQ(kx_framework_is_registered(""), 0);
    // Neither call has a result to check; the test only needs them to return.
    kx_framework_unregister(nullptr);
    kx_framework_unregister("");
}

TEST(FrameworkRegistration, ConcurrentRegistrations) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            const std::string own = "KX_THREAD_" + std::to_string(t);
            for (int i = 0; i < 2000; ++i) {
                // Never taken back inside the thread, so 8 threads leave a count of 16,000.
                kx_framework_register("KX_SHARED");
                kx_framework_register(own.c_str());
                kx_framework_unregister(own.c_str());
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(kx_framework_is_registered(("KX_THREAD_" + std::to_string(t)).c_str()), 0);
    // Takes back 15,999 of the 16,000. A registration lost in a race would make the name vanish
    // before the last unregister.
    for (int i = 0; i < 8 * 2000 - 1; ++i) kx_framework_unregister("KX_SHARED");
    EXPECT_EQ(kx_framework_is_registered("KX_SHARED"), 1);
    kx_framework_unregister("KX_SHARED");
    EXPECT_EQ(kx_framework_is_registered("KX_SHARED"), 0);
}

}  // namespace
