#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kxplatform.h"
#include "kxplatform.hpp"

namespace {

// Takes the length from the string rather than looking for a NUL, so embedded NULs survive the
// comparison. A null handle works too: it has length 0 and a readable terminator.
std::u16string units_of(kx_wstr s) { return {kx_wstr_units(s), kx_wstr_length(s)}; }

std::string utf8_of(kx_wstr s) {
    // The first call has no buffer and just asks for the byte count, which leaves out the
    // terminator. The second gets size() + 1 so that the whole text fits, its NUL landing on the
    // one std::string already keeps: "D100" gives 4, then a capacity of 5.
    std::string text(kx_wstr_to_utf8(s, nullptr, 0), '\0');
    kx_wstr_to_utf8(s, text.data(), text.size() + 1);
    return text;
}

TEST(HostString, EmptyIsNull) {
    EXPECT_EQ(kx_wstr_from_utf16(u"abc", 0), nullptr);
    EXPECT_EQ(kx_wstr_from_utf16(nullptr, 3), nullptr);
    EXPECT_EQ(kx_wstr_from_utf8(""), nullptr);
    EXPECT_EQ(kx_wstr_from_utf8(nullptr), nullptr);
    EXPECT_EQ(kx_wstr_length(nullptr), 0u);
    ASSERT_NE(kx_wstr_units(nullptr), nullptr);
    EXPECT_EQ(kx_wstr_units(nullptr)[0], u'\0');
    EXPECT_EQ(kx_wstr_copy(nullptr), nullptr);
    kx_wstr_release(nullptr);
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(kx_wstr_to_utf8(nullptr, out, sizeof out), 0u);
    EXPECT_EQ(out[0], '\0');
}

TEST(HostString, KeepsUnitsWithEmbeddedNulAndTerminates) {
    const char16_t units[] = {u'a', u'\0', u'b'};
    kx_wstr s = kx_wstr_from_utf16(units, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(kx_wstr_length(s), 3u);
    EXPECT_EQ(units_of(s), std::u16string(units, 3));
    EXPECT_EQ(kx_wstr_units(s)[3], u'\0');
    kx_wstr_release(s);
}

TEST(HostString, CopySharesTheBuffer) {
    kx_wstr s = kx_wstr_from_utf16(u"shared", 6);
    kx_wstr copy = kx_wstr_copy(s);
    // Pointer equality, not equal text: a copy is the same buffer with one more reference, and
    // each of the two handles needs its own release.
    EXPECT_EQ(copy, s);
    kx_wstr_release(s);
    EXPECT_EQ(units_of(copy), u"shared");  // still alive through the copy
    kx_wstr_release(copy);
}

TEST(HostString, AssignReplacesAndReleasesTheOld) {
    kx_wstr s = kx_wstr_from_utf16(u"old", 3);
    kx_wstr other_owner = kx_wstr_copy(s);
    ASSERT_EQ(kx_wstr_assign(&s, u"newer", 5), 0);
    EXPECT_EQ(units_of(s), u"newer");
    EXPECT_EQ(units_of(other_owner), u"old");

    // From its own units: the copy is taken before the old string goes.
    ASSERT_EQ(kx_wstr_assign(&s, kx_wstr_units(s) + 1, 3), 0);
    EXPECT_EQ(units_of(s), u"ewe");

    // Length 0 decides, whatever the pointer: assign succeeds and leaves the null handle.
    ASSERT_EQ(kx_wstr_assign(&s, u"x", 0), 0);
    EXPECT_EQ(s, nullptr);

    EXPECT_EQ(kx_wstr_assign(nullptr, u"x", 1), -1);
    EXPECT_EQ(kx_wstr_assign(&other_owner, nullptr, 2), -1);
    EXPECT_EQ(units_of(other_owner), u"old");
    kx_wstr_release(other_owner);
}

struct Utf8Case {
    const char* utf8;
    std::u16string_view utf16;
};

// Overwrite receives the handle by value, so it has to work in the existing buffer. It needs 1 to
// as many units as the string was made with, here 6, and a string with a single reference;
// otherwise it answers -1 and changes nothing.
TEST(HostString, OverwriteInPlaceOnlyWhenUnsharedAndRoomy) {
    kx_wstr s = kx_wstr_from_utf16(u"123456", 6);
    const kx_wstr original = s;
    ASSERT_EQ(kx_wstr_overwrite(s, u"D1", 2), 0);
    EXPECT_EQ(units_of(s), u"D1");
    EXPECT_EQ(kx_wstr_units(s)[2], u'\0');
    ASSERT_EQ(kx_wstr_overwrite(s, u"D12345", 6), 0); // as many as it was made with
    EXPECT_EQ(units_of(s), u"D12345");
    EXPECT_EQ(kx_wstr_overwrite(s, u"D123456", 7), -1);
    // Source and target overlap here: units 1 to 3 of D12345 move to the front as 123, so the copy
    // must allow for overlap.
    EXPECT_EQ(kx_wstr_overwrite(s, kx_wstr_units(s) + 1, 3), 0); // its own units
    EXPECT_EQ(units_of(s), u"123");
    // Unlike assign, overwrite refuses length 0: the empty string is a null handle, and a by-value
    // argument cannot turn the caller's handle into one.
    EXPECT_EQ(kx_wstr_overwrite(s, u"x", 0), -1);
    EXPECT_EQ(kx_wstr_overwrite(s, nullptr, 1), -1);
    EXPECT_EQ(kx_wstr_overwrite(nullptr, u"x", 1), -1);

    kx_wstr other_owner = kx_wstr_copy(s);
    EXPECT_EQ(kx_wstr_overwrite(s, u"M0", 2), -1) << "another reference sees the string";
    EXPECT_EQ(units_of(other_owner), u"123");
    kx_wstr_release(other_owner);
    EXPECT_EQ(s, original);
    kx_wstr_release(s);
}

TEST(HostString, Utf8RoundTrip) {
    const Utf8Case cases[] = {
        {"D100", u"D100"},
        {"\xC3\xA4", u"\u00E4"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xEF\xBF\xBD", u"\uFFFD"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        // Each side of the boundaries between 2, 3 and 4 bytes.
        {"\xDF\xBF", u"\u07FF"},
        {"\xE0\xA0\x80", u"\u0800"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x90\x80\x80", u"\U00010000"},
        {"U3E0\\G10 \xC3\xA4\xF0\x9F\x98\x80", u"U3E0\\G10 \u00E4\U0001F600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        kx_wstr s = kx_wstr_from_utf8(c.utf8);
        EXPECT_EQ(units_of(s), c.utf16);
        EXPECT_EQ(utf8_of(s), c.utf8);
        kx_wstr_release(s);
    }
}

TEST(HostString, InvalidUtf8BecomesReplacementCharacters) {
    // One U+FFFD for each maximal ill-formed subpart.
    const Utf8Case cases[] = {
        {"\x80", u"\uFFFD"},
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},                              // cut off at the end
        {"\xE2\x82" "A", u"\uFFFD" "A"},                    // cut off before a new character
        {"\xF0\x9F\x98" "x", u"\uFFFD" "x"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xC3\xA4\x80\xC3\xA4", u"\u00E4\uFFFD\u00E4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        kx_wstr s = kx_wstr_from_utf8(c.utf8);
        // Checked in one direction, since the replacement loses the input: the byte 80 becomes
        // U+FFFD, which would go back to UTF-8 as EF BF BD.
        EXPECT_EQ(units_of(s), c.utf16);
        kx_wstr_release(s);
    }
}

TEST(HostString, LoneSurrogatesBecomeReplacementCharacters) {
    struct Case {
        std::u16string units;
        const char* utf8;
    };
    const Case cases[] = {
        {{char16_t(0xD800)}, "\xEF\xBF\xBD"},
        {{char16_t(0xDC00), u'a'}, "\xEF\xBF\xBD" "a"},
        {{u'a', char16_t(0xD83D)}, "a\xEF\xBF\xBD"},
        {{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // pair in the wrong order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        kx_wstr s = kx_wstr_from_utf16(c.units.data(), c.units.size());
        EXPECT_EQ(kx_wstr_to_utf8(s, nullptr, 0), std::strlen(c.utf8));
        EXPECT_EQ(utf8_of(s), c.utf8);
        kx_wstr_release(s);
    }
}

TEST(HostString, ToUtf8CutsAtCharacterBoundaries) {
    // "a", "ä" (2 bytes), U+1F600 (4 bytes): 7 bytes in all.
    kx_wstr s = kx_wstr_from_utf8("a\xC3\xA4\xF0\x9F\x98\x80");
    struct Case {
        std::size_t capacity;
        const char* written;
    };
    const Case cases[] = {
        {1, ""}, {2, "a"}, {3, "a"}, {4, "a\xC3\xA4"}, {7, "a\xC3\xA4"}, {8, "a\xC3\xA4\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        std::array<char, 12> out;
        out.fill('#');
        // The result is the full size of 7 whatever the capacity, so a caller sees a cut when it
        // is not below the capacity. One byte is kept for the terminator: capacity 7 leaves 6, and
        // after the 3 bytes of a and ä the 4-byte character no longer fits and is dropped whole.
        EXPECT_EQ(kx_wstr_to_utf8(s, out.data(), c.capacity), 7u);
        EXPECT_STREQ(out.data(), c.written);
        for (std::size_t i = c.capacity; i < out.size(); ++i) EXPECT_EQ(out[i], '#') << "written past capacity at " << i;
    }
    char untouched = '#';
    EXPECT_EQ(kx_wstr_to_utf8(s, &untouched, 0), 7u);
    EXPECT_EQ(untouched, '#');
    kx_wstr_release(s);
}

TEST(HostString, ConcurrentCopyAndRelease) {
    kx_wstr s = kx_wstr_from_utf16(u"shared by threads", 17);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The threads capture the bare handle without a reference of their own. That holds because
        // this function keeps its reference until all of them are joined, so the count cannot
        // reach zero while they run.
        threads.emplace_back([s] {
            std::vector<kx_wstr> held;
            for (int i = 0; i < 20000; ++i) {
                held.push_back(kx_wstr_copy(s));
                // Holding up to 16 references at a time lets the threads' counts overlap. 20000 is
                // 1250 full batches, so the loop after this one finds nothing left unless one of
                // the numbers changes.
                if (held.size() == 16) {
                    for (kx_wstr h : held) kx_wstr_release(h);
                    held.clear();
                }
            }
            for (kx_wstr h : held) kx_wstr_release(h);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(units_of(s), u"shared by threads");
    kx_wstr_release(s);
}

TEST(HostString, CppWrapperOwnsOneReference) {
    kx::WString a = kx::WString::from_utf8("D100");
    kx::WString b = a;
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(b.view(), u"D100");
    EXPECT_EQ(b.to_utf8(), "D100");
    kx::WString empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.to_utf8(), "");
}

TEST(TaskMemory, ZeroBytesGiveUniquePointersAndNullFreesNothing) {
    void* a = kx_task_alloc(0);
    void* b = kx_task_alloc(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both blocks are still allocated at this point; after a free the allocator could give the
    // same address again.
    EXPECT_NE(a, b);
    kx_task_free(a);
    kx_task_free(b);
    kx_task_free(nullptr);

    // Every fundamental type; not max_align_t, which on 32-bit Windows asks
    // more than the system allocator gives.
    constexpr std::size_t fundamental = std::max({alignof(long double), alignof(long long), alignof(double),
                                                  alignof(void*), alignof(std::uint64_t)});
    kx::TaskPtr<long double> aligned(static_cast<long double*>(kx_task_alloc(sizeof(long double))));
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned.get()) % fundamental, 0u);
}

}  // namespace
