// Memory for ResultText: how many allocations a check-convert makes, and
// what it answers when one fails. The replaced global operator new serves
// task memory and the platform's strings too.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "check_convert_support.hpp"
#include "series/canonical_type_text.hpp"
#include "series/communication_cpu_va.hpp"
#include "series/text_preprocessing.hpp"
#include "support/replaced_new.hpp"

namespace kx::check_convert::test {
namespace {

using kx::series::CanonicalTypeText;

// Runs call with allocation 0, 1, ... failing until a run reaches none; each
// failed run is checked by check_failed. The number of allocations made.
long allocations_made(const std::function<void()>& call, const std::function<void()>& check_failed) {
    for (long n = 0;; ++n) {
        bool happened = false;
        {
            const kx::test::FailAllocation failing(n);
            call();
            happened = failing.happened();
        }
        if (!happened) return n;
        check_failed();
    }
}

TEST(ResultTextMemory, OneAllocationUnlessTheQualifierOutgrowsTheBuffer) {
    const std::u16string long_text = std::u16string(200, u'U') + u"\\G1";
    const struct {
        const char* name;
        CanonicalTypeText pieces;
        long allocations;
    } cases[] = {
        {"prefix, qualifier, marker, name", {-2147483647 - 1, u"U3E0\\", true, 0xEB}, 1},
        {"empty text", {kx::series::kNone, u"", false, 0x07}, 0},
        {"qualifier longer than a designation", {12, kx::series::qualifier_of(long_text), false, 0x23}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kx_wstr target = kx_wstr_from_utf16(u"old", 3);
        bool assigned = false;
        const long made = allocations_made(
            [&] { assigned = kx::series::assign_canonical_type_text(&target, c.pieces); },
            [&] {
                EXPECT_FALSE(assigned);
                EXPECT_EQ(units_of(target), u"old");
            });
        EXPECT_EQ(made, c.allocations);
        EXPECT_TRUE(assigned);
        kx_wstr_release(target);
    }
}

// A host that reuses its request hands its ResultText back: the text goes
// into that string when it is the host's only reference and has room, with
// no allocation; otherwise a new string replaces it and a second reference
// the host holds keeps the old text.
TEST(ResultTextMemory, WritesIntoTheHostsStringWhenItCan) {
    const CanonicalTypeText pieces{kx::series::kNone, u"U3E0\\", false, 0x23}; // "U3E0\G"
    const struct {
        const char* name;
        std::u16string_view target;
        bool shared;
        long allocations;
    } cases[] = {
        {"its only reference, with room", u"unwritten", false, 0},
        {"exactly as long", u"123456", false, 0},
        {"too short", u"12345", false, 1},
        {"shared", u"unwritten", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kx_wstr target = kx_wstr_from_utf16(c.target.data(), c.target.size());
        const kx_wstr second = c.shared ? kx_wstr_copy(target) : nullptr;
        bool assigned = false;
        EXPECT_EQ(allocations_made([&] { assigned = kx::series::assign_canonical_type_text(&target, pieces); },
                                   [&] { EXPECT_EQ(units_of(target), c.target); }),
                  c.allocations);
        EXPECT_TRUE(assigned);
        EXPECT_EQ(units_of(target), u"U3E0\\G");
        if (c.shared) {
            EXPECT_EQ(units_of(second), c.target);
        }
        kx_wstr_release(target);
        kx_wstr_release(second);
    }
}

TEST(ResultTextMemory, FirstCharacterTakesOneAllocation) {
    kx_wstr target = nullptr;
    bool assigned = false;
    EXPECT_EQ(allocations_made([&] { assigned = kx::series::assign_first_character(&target, u"AB"); },
                               [&] { EXPECT_EQ(target, nullptr); }),
              1);
    EXPECT_TRUE(assigned);
    EXPECT_EQ(units_of(target), u"A");
    kx_wstr_release(target);
}

// Every allocation of a whole check-convert failing in turn: the operation
// either succeeds (the allocation was not its own) or answers 0x1800002
// with ResultText as it was and Radix already written. The host holds a
// second reference to its ResultText, so the text needs a string of its own.
TEST(ResultTextMemory, FailedAssignmentAnswersNoMemory) {
    fakegen::reset();
    fakegen::use_registry();
    KXCommunicationCPUVA cpu;
    cpu.DeviceCheckTableMake2(nullptr, kx::test::kMainCpuType);
    fakegen::Fake gen = fakegen::fake(fakegen::Library::Main);
    const struct {
        std::u16string_view text;
        std::u16string_view designation;
        EDevCode decoded;
        std::u16string_view expected;
    } cases[] = {
        {u"12\tU3E0\\G10", u"U3E0\\G10", edev(0x23, 0xD0, 10, 0x3E0), u"12\tU3E0\\G"},
        {u"12\tAB1", u"AB1", edev(0xA6, 0, 1), u"1"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
        gen.edev(c.designation, c.decoded);
        bool saw_no_memory = false;
        for (long n = 0;; ++n) {
            HostRequest request(c.text);
            const WString held = WString::share(request->ResultText);
            std::uint32_t result = 0;
            bool happened = false;
            {
                const kx::test::FailAllocation failing(n);
                result = cpu.DeviceCheckConvert(request.get());
                happened = failing.happened();
            }
            if (result == KXCPU_NO_MEMORY) {
                saw_no_memory = true;
                EXPECT_EQ(request.result_text(), kUnwrittenText);
                EXPECT_EQ(request->Radix, 10u);
            } else {
                ASSERT_EQ(result, KXCPU_OK) << "allocation " << n;
                EXPECT_EQ(request.result_text(), c.expected);
            }
            EXPECT_EQ(held.view(), kUnwrittenText);
            if (!happened) break;
        }
        EXPECT_TRUE(saw_no_memory);
    }
}

}  // namespace
}  // namespace kx::check_convert::test
