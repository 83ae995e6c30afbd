// The cut before an unfinished UTF-8 sequence, where a console write ends.
#include <gtest/gtest.h>

#include "text/utf8_pieces.hpp"

namespace kxcli::testing {
namespace {

struct TailCase {
    const char* what;
    std::string_view text;
    std::size_t tail;
};

const TailCase kTailCases[] = {
    {"nothing", "", 0},
    {"ASCII", "D100", 0},
    {"a two-byte character whole", "D\xC3\xBC", 0},
    {"a two-byte character begun", "D\xC3", 1},
    {"a three-byte character begun", "\xE2\x82", 2},
    {"a three-byte character whole", "\xE2\x82\xAC", 0},
    {"a four-byte character begun", "x\xF0\x9F\x98", 3},
    {"a four-byte character whole", "\xF0\x9F\x98\x80", 0},
    {"continuation bytes without a start", "\x80\x80\x80\x80", 0},
    {"a start byte alone", "\xF0", 1},
};

TEST(Utf8Pieces, KeepsTheStartOfAnUnfinishedCharacter) {
    for (const TailCase& c : kTailCases) EXPECT_EQ(incomplete_utf8_tail(c.text), c.tail) << c.what;
}

}  // namespace
}  // namespace kxcli::testing
