/*
 * Runs the checks compiled as C and expects 1, all passed.
 */
#include <gtest/gtest.h>

extern "C" int kx_c_api_check(void);

TEST(CApi, UsableFromC) {
    EXPECT_EQ(kx_c_api_check(), 1);
}
