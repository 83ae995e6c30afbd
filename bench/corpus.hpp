// The designations the benchmarks and the instruction budget measure, with
// what DeviceConvert kind 0 answers for each and the code generator calls it
// makes on the way, so that the generator's share can be measured apart.
#ifndef KXCPU_BENCH_CORPUS_HPP
#define KXCPU_BENCH_CORPUS_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kxcpu_plc_va.h"

namespace kxbench {

// The generator entry points a kind 0 conversion calls.
enum GeneratorCalls : unsigned {
    kNoCall = 0,
    kDecode = 1,  // ChangeTextToEdevcode
    kKind = 2,    // CheckEDeviceKind
    kRange = 4,   // CheckEDeviceRange (not for ZR texts, which the plug-in checks itself);
                  // with a point count given and the number in range, ReadEDeviceRange too
};

struct CorpusRow {
    std::string_view name;            // for reports: the text with its TAB shown as \t
    std::u16string_view text;         // as the host passes it
    std::uint32_t result;             // DeviceConvert kind 0, with or without a point count of kPoints
    std::u16string_view generator_text; // what the plug-in hands to ChangeTextToEdevcode
    unsigned calls;                   // GeneratorCalls
};

// The mixed list: designations of each shape, and three texts the generator
// refuses (#D100 at its first unit).
inline constexpr std::array<CorpusRow, 11> kCorpus = {{
    {"D100", u"D100", KXCPU_OK, u"D100", kDecode | kKind | kRange},
    {"M0", u"M0", KXCPU_OK, u"M0", kDecode | kKind | kRange},
    {"X1F", u"X1F", KXCPU_BAD_NUMBER, u"X1F", kDecode | kKind}, // a bit device off a word boundary
    {"U3E0\\G10", u"U3E0\\G10", KXCPU_OK, u"U3E0\\G10", kDecode | kKind | kRange},
    {"J1\\W10", u"J1\\W10", KXCPU_OK, u"J1\\W10", kDecode | kKind | kRange},
    {"ER2\\R5", u"ER2\\R5", KXCPU_OK, u"ZR65541", kDecode | kKind},
    {"3\\tD100", u"3\tD100", KXCPU_OK, u"D100", kDecode | kKind | kRange},
    {"ZR123456", u"ZR123456", KXCPU_OK, u"ZR123456", kDecode | kKind},
    {"DD100", u"DD100", KXCPU_BAD_DEVICE, u"DD100", kDecode},
    {"D1A", u"D1A", KXCPU_BAD_DEVICE, u"D1A", kDecode},
    {"#D100", u"#D100", KXCPU_BAD_DEVICE, u"#D100", kDecode},
}};

inline constexpr std::size_t kD100Row = 0;
inline constexpr std::size_t kFastRejectRow = 10;
static_assert(kCorpus[kD100Row].name == "D100" && kCorpus[kFastRejectRow].name == "#D100");

// The point count the conversions are measured with besides none: well
// inside every range of the list, so the point-count check runs and cuts
// nothing.
inline constexpr std::int32_t kPoints = 10;

// The record DeviceConvert kind 3 turns back into "D100".
inline constexpr EDevCode kD100Record = {0x20, 0, 100, 0, 0, 0, 0, 0};

}  // namespace kxbench

#endif  // KXCPU_BENCH_CORPUS_HPP
