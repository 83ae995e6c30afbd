// The README documents the result codes; its table must be the header's list.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "kxcpu_plc_va.h"

namespace {

TEST(ResultCodes, ReadmeTableMatchesTheHeaderList) {
    std::ifstream readme(KX_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme) << "README.md not found";
    // Rows like: | `0x01802001` | `KXCPU_BAD_DEVICE` | meaning |
    const std::regex row(R"(^\|\s*`0x([0-9A-Fa-f]{8})`\s*\|\s*`(KXCPU_\w+)`\s*\|\s*(.*?)\s*\|\s*$)");
    std::map<std::uint32_t, std::pair<std::string, std::string>> documented;
    for (std::string line; std::getline(readme, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            documented[std::stoul(m[1], nullptr, 16)] = {m[2], m[3]};
    }
    std::map<std::uint32_t, std::pair<std::string, std::string>> listed;
#define KX_LIST_(name, value, meaning) listed[value] = {#name, meaning};
    KXCPU_RESULT_CODES(KX_LIST_)
#undef KX_LIST_
    EXPECT_EQ(documented, listed);
}

TEST(ResultCodes, NamesAndMeaningsComeFromTheList) {
    EXPECT_STREQ(kxcpu_result_name(0x1802001u), "KXCPU_BAD_DEVICE");
    EXPECT_NE(kxcpu_result_meaning(0x4000004u), nullptr);
    EXPECT_EQ(kxcpu_result_name(0x12345678u), nullptr);
    EXPECT_EQ(kxcpu_result_meaning(0x12345678u), nullptr);
}

}  // namespace
