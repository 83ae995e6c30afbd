// Allocations of the text operations, counted and failed through a replaced
// global operator new (which also serves task memory, and so the platform's
// strings): operations 22 and 27 when memory for the new string cannot be
// obtained, and DeviceSizeCheckConvert, which allocates nothing.
#include <gtest/gtest.h>

#include <string>

#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"
#include "series/communication_cpu_va.hpp"
#include "support/replaced_new.hpp"

namespace {

// Runs the call with allocation n failing, for n = 0, 1, ... until a run sees
// no failure; check_failed checks what a failed run left.
template <class Call, class CheckFailed>
void fail_each_allocation(Call call, CheckFailed check_failed) {
    for (long n = 0;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        const long live = kx::test::live_blocks();
        std::uint32_t result = 0;
        bool failed = false;
        {
            const kx::test::FailAllocation failing(n);
            result = call();
            failed = failing.happened();
        }
        if (!failed) {
            EXPECT_EQ(result, KXCPU_OK);
            EXPECT_GT(n, 0) << "the operation allocates";
            return;
        }
        EXPECT_EQ(result, KXCPU_NO_MEMORY);
        check_failed();
        EXPECT_EQ(kx::test::live_blocks(), live) << "nothing left allocated";
    }
}

TEST(AllocationFailure, ExtendedFileRegisterConvertLeavesTheStringAndCount) {
    KXCommunicationCPUVA cpu;
    const kx::WString original = kx::WString::from_utf16(u"ER2\\R5SZ3");
    kx_wstr text = kx_wstr_copy(original.get());  // the reference the operation replaces
    std::int32_t count = 7;
    fail_each_allocation([&] { return cpu.ExtendedFileRegisterConvert(&text, &count); },
                         [&] {
                             EXPECT_EQ(text, original.get());
                             EXPECT_EQ(count, 7);
                         });
    EXPECT_EQ(kx::WString::adopt(text).view(), u"ZR65541SZ3");
}

TEST(AllocationFailure, PointCountSplitLeavesTheRest) {
    KXCommunicationCPUVA cpu;
    const kx::WString old = kx::WString::from_utf16(u"old");
    kx_wstr rest = kx_wstr_copy(old.get());
    std::int32_t prefix = 0;
    fail_each_allocation([&] { return cpu.PointCountSplit(u"12\tD100", &prefix, &rest); },
                         [&] { EXPECT_EQ(rest, old.get()); });
    EXPECT_EQ(prefix, 12);
    EXPECT_EQ(kx::WString::adopt(rest).view(), u"D100");
}

// Without an opened generator the bridge answers at once, so the whole path
// is the operation's own.
TEST(Allocation, DeviceSizeCheckConvertAllocatesNothing) {
    KXCommunicationCPUVA cpu;
    for (const char* utf8 : {"D100", "ER2\\R5SZ3", "ER65535\\R0"}) {
        SCOPED_TRACE(utf8);
        const kx::WString text = kx::WString::from_utf8(utf8);
        const kx_wstr word = text.get();
        DevCode record{};
        const long before = kx::test::allocations_made();
        cpu.DeviceSizeCheckConvert(&word, &record);
        EXPECT_EQ(kx::test::allocations_made(), before);
    }
}

}  // namespace
