// Every allocation the platform makes is made to fail in turn: each C function
// must answer its documented failure, change nothing and leak nothing.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "deep_key.hpp"
#include "kxplatform.h"
#include "support/replaced_new.hpp"
#include "support/temp_dir.hpp"

namespace {

using kx::test::AllocationLimit;
using kx::test::FailAllocation;
using kx::test::live_blocks;

// Runs run() with allocation 0, 1, 2, ... failing until a run reaches no
// failing allocation; check(result, failed) judges each run and frees what
// a successful one made. No run may leave blocks behind.
template <class Run, class Check>
void each_allocation_fails(Run run, Check check) {
    for (long n = 0; n < 1000; ++n) {
        const long before = live_blocks();
        std::optional<FailAllocation> fail;
        fail.emplace(n);
        const auto result = run();
        const bool failed = fail->happened();
        fail.reset();
        check(result, failed);
        ASSERT_EQ(live_blocks(), before) << "leak with allocation " << n << " failing";
        if (!failed) return;
    }
    FAIL() << "never ran without a failing allocation";
}

const char* const kReg = "[HKLM\\SOFTWARE\\Acme\\Tool]\n\"Path\"=\"abc\"\n\"Other\"=\"x\"\n";

// Defined first: it needs a process in which no store is chosen yet.
TEST(AllocationFailure, DefaultStoreIsChosenOnceMemoryAllows) {
    if (kx_registry_source() != nullptr) GTEST_SKIP() << "a store was chosen earlier in this process";
    const kx::test::TempDir dir;
    setenv("KX_REGISTRY", dir.write("default.reg", kReg).c_str(), 1);
    bool chosen = false;
    for (long n = 0; n < 1000 && !chosen; ++n) {
        kx_reg_key key = nullptr;
        long result;
        {
            const FailAllocation fail(n);
            result = kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, u"SOFTWARE\\Acme\\Tool", &key);
        }
        if (result == KX_REG_OUT_OF_MEMORY) continue;
        ASSERT_EQ(result, KX_REG_OK);
        EXPECT_EQ(kx_reg_close_key(key), KX_REG_OK);
        chosen = true;
    }
    EXPECT_TRUE(chosen);
}

TEST(AllocationFailure, TaskMemoryComesFromOperatorNew) {
    const long before = live_blocks();
    void* p = kx_task_alloc(24);
    EXPECT_EQ(live_blocks(), before + 1);
    kx_task_free(p);
    EXPECT_EQ(live_blocks(), before);
    const FailAllocation fail(0);
    EXPECT_EQ(kx_task_alloc(24), nullptr);
    EXPECT_TRUE(fail.happened());
}

TEST(AllocationFailure, StringIsFreedWithItsLastReference) {
    const long before = live_blocks();
    kx_wstr s = kx_wstr_from_utf16(u"D100", 4);
    EXPECT_EQ(live_blocks(), before + 1);
    kx_wstr copy = kx_wstr_copy(s);
    EXPECT_EQ(live_blocks(), before + 1);
    kx_wstr_release(s);
    EXPECT_EQ(live_blocks(), before + 1);
    kx_wstr_release(copy);
    EXPECT_EQ(live_blocks(), before);
}

TEST(AllocationFailure, StringCreation) {
    const auto expect_string_or_null = [](kx_wstr s, bool failed) {
        EXPECT_EQ(s == nullptr, failed);
        kx_wstr_release(s);
    };
    each_allocation_fails([] { return kx_wstr_from_utf16(u"D100", 4); }, expect_string_or_null);
    each_allocation_fails([] { return kx_wstr_from_utf8("U3E0\\G10 \xF0\x9F\x98\x80"); }, expect_string_or_null);
}

TEST(AllocationFailure, AssignLeavesTheStringUnchanged) {
    kx_wstr s = kx_wstr_from_utf16(u"old", 3);
    each_allocation_fails([&] { return kx_wstr_assign(&s, u"new", 3); },
                          [&](int result, bool failed) {
                              EXPECT_EQ(result, failed ? -1 : 0);
                              EXPECT_EQ(std::u16string_view(kx_wstr_units(s)), failed ? u"old" : u"new");
                          });
    kx_wstr_release(s);
}

TEST(AllocationFailure, Registry) {
    ASSERT_EQ(kx_registry_use_text(kReg), 0);  // the in-memory source name is now kept
    each_allocation_fails([] { return kx_registry_use_text(kReg); },
                          [](int result, bool failed) { EXPECT_EQ(result, failed ? -1 : 0); });

    const kx::test::TempDir dir;
    const std::string file = dir.write("file.reg", kReg);
    ASSERT_EQ(kx_registry_use_file(file.c_str()), 0);
    each_allocation_fails([&] { return kx_registry_use_file(file.c_str()); },
                          [](int result, bool failed) { EXPECT_EQ(result, failed ? -1 : 0); });

    // A failed switch keeps the store in use.
    ASSERT_EQ(kx_registry_use_text(kReg), 0);
    {
        const FailAllocation fail(0);
        EXPECT_EQ(kx_registry_use_text("[HKLM\\SOFTWARE\\Acme]\n"), -1);
    }
    EXPECT_STREQ(kx_registry_source(), "");

    each_allocation_fails(
        [] {
            static int sentinel;
            kx_reg_key key = reinterpret_cast<kx_reg_key>(&sentinel);  // must be cleared on failure
            const long result = kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, u"SOFTWARE\\Acme\\Tool", &key);
            return std::make_pair(result, key);
        },
        [](std::pair<long, kx_reg_key> answer, bool failed) {
            EXPECT_EQ(answer.first, failed ? KX_REG_OUT_OF_MEMORY : KX_REG_OK);
            EXPECT_EQ(answer.second == nullptr, failed);
            if (!failed) {
                EXPECT_EQ(kx_reg_close_key(answer.second), KX_REG_OK);
            }
        });

    each_allocation_fails(
        [] {
            std::uint32_t bytes = 0;
            return kx_reg_query_value(KX_HKEY_LOCAL_MACHINE, u"Path", nullptr, nullptr, &bytes);
        },
        [](long result, bool failed) { EXPECT_EQ(result, failed ? KX_REG_OUT_OF_MEMORY : KX_REG_NOT_FOUND); });
}

TEST(AllocationFailure, FrameworkRegistration) {
    each_allocation_fails([] { return kx_framework_register("KX_FAILING"); },
                          [](int result, bool failed) {
                              EXPECT_EQ(result, failed ? -1 : 0);
                              EXPECT_EQ(kx_framework_is_registered("KX_FAILING"), failed ? 0 : 1);
                              kx_framework_unregister("KX_FAILING");
                          });
}

TEST(AllocationFailure, ModuleLoad) {
    const std::u16string missing = u"\\no\\such\\library.so";
    each_allocation_fails([&] { return kx_module_load(missing.c_str()); },
                          [](kx_module m, bool failed) {
                              EXPECT_EQ(m, nullptr);
                              if (failed) {
                                  EXPECT_STREQ(kx_module_last_error(), "out of memory");
                              }
                          });
}

// The store of a key 64,000 levels deep (a section line of 128 KB) takes
// memory in proportion to the line: a store of every prefix of the path took
// 8 GB. The limit makes a runaway fail at once instead of exhausting the
// machine.
TEST(AllocationFailure, DeepKeyTakesMemoryLinearInItsDepth) {
    const std::string text = kx::test::deep_key_registry();
    const std::size_t bound = 128 * text.size();
    kx::test::reset_peak_bytes();
    {
        const AllocationLimit limit(2 * bound);
        EXPECT_EQ(kx_registry_use_text(text.c_str()), 0);
        EXPECT_FALSE(limit.reached());
    }
    EXPECT_LT(kx::test::peak_bytes(), bound);
    kx_reg_key key = nullptr;
    ASSERT_EQ(kx_reg_open_key(KX_HKEY_LOCAL_MACHINE, kx::test::deep_key_path().c_str(), &key), KX_REG_OK);
    EXPECT_EQ(kx_reg_close_key(key), KX_REG_OK);
}

}  // namespace
