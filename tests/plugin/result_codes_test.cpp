// The README documents the result codes; its table must be the header's list.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kxcpu_plc_va.h"

namespace {

// Both sides become maps from the numeric code to name and meaning, so the order of the rows and
// the spelling of the hex digits do not matter, while a missing, extra or reworded entry does.
TEST(ResultCodes, ReadmeTableMatchesTheHeaderList) {
    std::ifstream readme(KX_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme) << "README.md not found";
    // Rows like: | `0x01802001` | `KXCPU_BAD_DEVICE` | meaning |
    const auto cell = [](std::string_view text) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        if (text.size() >= 2 && text.front() == '`' && text.back() == '`') text = text.substr(1, text.size() - 2);
        return std::string(text);
    };
    std::map<std::uint32_t, std::pair<std::string, std::string>> documented;
    for (std::string line; std::getline(readme, line);) {
        if (!line.starts_with("| `0x")) continue;
        std::vector<std::string> cells;
        // Starting at 1 skips the leading bar, and text after the last bar is no cell, so a row
        // gives three cells. A bar inside a meaning would make a fourth and stop the test.
        std::size_t start = 1;
        for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
            cells.push_back(cell(std::string_view(line).substr(start, bar - start)));
        ASSERT_EQ(cells.size(), 3u) << line;
        documented[std::stoul(cells[0], nullptr, 16)] = {cells[1], cells[2]};
    }
    std::map<std::uint32_t, std::pair<std::string, std::string>> listed;
// The header's list calls this macro once for each code, which turns the list into assignments;
// #name gives the constant's spelling as text.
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
