// Ranges: the range check and the bound agree at the bound, below it and at
// 0, for every device of the table the library accepts, and on every text of
// the --corpus file; the bounds follow the device points item of the
// settings; and the texts reach enough of the library's devices for all of
// that to mean something.
#include <algorithm>
#include <iterator>

#include "conform/calls.hpp"
#include "conform/evidence.hpp"
#include "conform/groups.hpp"
#include "kxcodegen_reference.h"

namespace kxcli::conform {
namespace {

constexpr std::string_view kAgree = "ranges.agree";
constexpr std::string_view kDevicePoints = "ranges.device_points";
constexpr std::string_view kCoverage = "ranges.coverage";
// Fewer devices than this among the texts a library accepts, and the checks
// above saw too little of it.
constexpr std::size_t kFewDevices = 3;
constexpr std::int64_t kLargestNumber = 0xFFFFFFFFll;

std::string flag_answer(const FlagAnswer& flag) {
    return "CheckEDeviceRange " + shown_code(flag.result) + ", flag " + std::to_string(flag.flag);
}

// A nonzero result counts as out of range whatever the flag says. With result 0 the flag must be
// exactly 1, so a flag of 0 or 2 reads as in range.
bool out_of_range(const FlagAnswer& flag) { return flag.result != 0 || flag.flag == 1; }

// The device at numbers bound, bound - 1 and 0: out of range at the bound
// only.
void check_at_bound(Probe& probe, std::size_t case_index, const kx::DeviceName& row, std::int64_t bound, kx_gen g) {
    // A bound no 32-bit number reaches: the largest number is in range.
    std::vector<std::int64_t> numbers = {bound, std::min(bound - 1, kLargestNumber), 0};
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (const std::int64_t number : numbers) {
        if (number < 0 || number > kLargestNumber) continue;
        const std::u16string text = device_text(row, static_cast<std::uint64_t>(number));
        probe.begin(case_index, kAgree, shown_text(text));
        const EDevAnswer edev = text_to_edevcode(probe.api(), g, text);
        if (edev.result != 0) continue;  // a library may refuse a number past the bound outright
        const FlagAnswer flag = device_range_flag(probe.api(), g, edev.record);
        probe.bounds(shown_text(text), Entry::CheckEDeviceRange, flag.overran);
        const bool expect_out = number >= bound;
        if (out_of_range(flag) == expect_out) continue;
        probe.fail(kAgree, {shown_text(text), flag_answer(flag),
                            std::string(expect_out ? "out of range" : "in range") +
                                ": ReadEDeviceRange gives the bound " + std::to_string(bound),
                            expect_out ? "the plug-in accepts the number and then cuts its point count against a bound "
                                         "it lies past"
                                       : "the plug-in refuses a number the bound allows (0x01802002)"});
        return;
    }
    probe.pass(kAgree);
}

// Converts the device's number 0 to a record and asks ReadEDeviceRange for its bound. The answer
// picks the path: no range means the flag for number 0 must say in range, any other nonzero result
// is a failure, and a bound goes on to check_at_bound, which converts fresh texts around it.
void device_range_agrees(Probe& probe, std::size_t case_index, const kx::DeviceName& row) {
    if (!probe.has(kAgree, {Entry::ChangeTextToEdevcode, Entry::CheckEDeviceRange, Entry::ReadEDeviceRange})) return;
    const GeneratorApi& api = probe.api();
    const kx_gen g = probe.object();
    const std::u16string base = device_text(row, 0);
    // Announced before the first library call, so that a crash or hang in the conversion or in
    // reading the bound is put down to this device and not to the case before it.
    probe.begin(case_index, kAgree, shown_text(base));
    const EDevAnswer edev = text_to_edevcode(api, g, base);
    if (edev.result != 0) return;  // the device rows of the text checks tell what is supported
    const RangeAnswer range = device_range(api, g, edev.record);
    probe.bounds(shown_text(base), Entry::ReadEDeviceRange, range.overran);
    if (range.result == KX_GEN_NO_RANGE) {
        const FlagAnswer flag = device_range_flag(api, g, edev.record);
        probe.bounds(shown_text(base), Entry::CheckEDeviceRange, flag.overran);
        if (!out_of_range(flag)) {
            probe.pass(kAgree);
            return;
        }
        probe.fail(kAgree, {shown_text(base), flag_answer(flag), "in range: ReadEDeviceRange holds no range (0x04080003)",
                            "the plug-in refuses the number (0x01802002) although the device has no range"});
    } else if (range.result != 0) {
        probe.fail(kAgree, {shown_text(base),
                            "ReadEDeviceRange " + shown_code(range.result) + ", bound " + std::to_string(range.bound),
                            "0 with the bound, or 0x04080003 for no range",
                            "the plug-in takes any other answer as a range and checks point counts against it"});
    } else {
        check_at_bound(probe, case_index, row, range.bound, g);
    }
}

// A text of the --corpus file: the range check agrees with the bound at the
// record's own number.
void corpus_range_agrees(Probe& probe, std::size_t case_index, const CorpusEntry& entry) {
    if (!probe.has(kAgree, {Entry::ChangeTextToEdevcode, Entry::CheckEDeviceRange, Entry::ReadEDeviceRange})) return;
    const GeneratorApi& api = probe.api();
    const kx_gen g = probe.object();
    probe.begin(case_index, kAgree, entry.shown);
    const EDevAnswer edev = text_to_edevcode(api, g, entry.text);
    if (edev.result != 0) return;
    const RangeAnswer range = device_range(api, g, edev.record);
    probe.bounds(entry.shown, Entry::ReadEDeviceRange, range.overran);
    const FlagAnswer flag = device_range_flag(api, g, edev.record);
    probe.bounds(entry.shown, Entry::CheckEDeviceRange, flag.overran);
    if (range.result != 0 && range.result != KX_GEN_NO_RANGE) return;  // judged on the device's row
    const std::int64_t number = edev.record.DeviceNumber;
    const bool expect_out = range.result == 0 && number >= range.bound;
    if (out_of_range(flag) == expect_out) {
        probe.pass(kAgree);
        return;
    }
    const std::string bound = range.result == 0 ? "ReadEDeviceRange gives the bound " + std::to_string(range.bound)
                                                : "ReadEDeviceRange holds no range (0x04080003)";
    probe.fail(kAgree, {entry.shown, flag_answer(flag) + " for number " + std::to_string(number),
                        std::string(expect_out ? "out of range" : "in range") + ": " + bound,
                        expect_out ? "the plug-in accepts the number although it lies past the device's range"
                                   : "the plug-in refuses a number the bound allows (0x01802002)"});
}

// How many devices of the library the texts reach.
void coverage(Probe& probe, std::size_t case_index) {
    if (!probe.has(kCoverage, {Entry::ChangeTextToEdevcode})) return;
    const GeneratorApi& api = probe.api();
    const kx_gen g = probe.object();
    probe.begin(case_index, kCoverage, "every text");
    std::vector<std::uint8_t> codes;
    for (const CorpusEntry& entry : probe.settings().corpus().entries) {
        const EDevAnswer edev = text_to_edevcode(api, g, entry.text);
        if (edev.result == 0 && std::ranges::find(codes, edev.record.DeviceCode) == codes.end())
            codes.push_back(edev.record.DeviceCode);
    }
    std::string missed;
    for (const auto& [code, points] : probe.settings().device_points()) {
        if (std::ranges::find(codes, code) != codes.end()) continue;
        missed += (missed.empty() ? "" : ", ") + shown_hex(code);
    }
    const std::string answer = std::to_string(codes.size()) + " device code(s) among the texts the library accepts";
    if (!missed.empty()) {
        probe.observe(Verdict::Warn, kCoverage,
                      {"the built-in and --corpus texts", answer + "; none with code " + missed,
                       "a text of every device the device points item names",
                       "the range checks never reached those devices: give their designations with --corpus"});
    } else if (codes.size() < kFewDevices) {
        probe.observe(Verdict::Warn, kCoverage,
                      {"the built-in and --corpus texts", answer, "at least " + std::to_string(kFewDevices),
                       "the checks saw little of the library: give its own designations with --corpus"});
    } else {
        probe.observe(Verdict::Pass, kCoverage, {"the built-in and --corpus texts", answer, "", ""});
    }
}

std::string points_text(std::uint32_t points) {
    return points == KX_CG_POINTS_NO_RANGE ? "none" : std::to_string(points);
}

void device_points_followed(Probe& probe, std::size_t case_index, std::uint8_t code, std::uint32_t points) {
    const auto rows = device_rows();
    // The settings hold one-byte codes, so the table code is cut to its low byte for the
    // comparison. The first row in table order with that byte is taken, and its name is used to
    // write the text.
    const auto row = std::ranges::find_if(rows, [&](const kx::DeviceName* r) { return (r->code & 0xFF) == code; });
    const std::string label = "device points item: " + shown_hex(code) + "=" + points_text(points);
    if (row == rows.end()) {
        probe.observe(Verdict::Skipped, kDevicePoints, {label, "", "", "not checked: the code names no device"});
        return;
    }
    if (!probe.has(kDevicePoints, {Entry::ChangeTextToEdevcode, Entry::ReadEDeviceRange})) return;
    const GeneratorApi& api = probe.api();
    const kx_gen g = probe.object();
    const std::u16string base = device_text(**row, 0);
    const std::string input = shown_text(base) + " (" + label + ")";
    probe.begin(case_index, kDevicePoints, input);
    const EDevAnswer edev = text_to_edevcode(api, g, base);
    if (edev.result != 0) {
        probe.observe(Verdict::Unsupported, kDevicePoints, {input, "refused: " + shown_code(edev.result), "", ""});
        return;
    }
    const RangeAnswer range = device_range(api, g, edev.record);
    // An entry of KX_CG_POINTS_NO_RANGE requires the no-range result. Any other count requires
    // result 0 and exactly that bound: with 12288 points a bound of 12287 fails. Widening the
    // unsigned count to 64 bits keeps counts above 0x7FFFFFFF positive.
    const bool followed = points == KX_CG_POINTS_NO_RANGE
                              ? range.result == KX_GEN_NO_RANGE
                              : range.result == 0 && range.bound == static_cast<std::int64_t>(points);
    if (followed) {
        probe.pass(kDevicePoints);
        return;
    }
    probe.fail(kDevicePoints,
               {input, "ReadEDeviceRange " + shown_code(range.result) + ", bound " + std::to_string(range.bound),
                points == KX_CG_POINTS_NO_RANGE ? "0x04080003: no range" : "0 and the bound " + points_text(points),
                "the device ranges do not follow the items DeviceCheckTableMake2 opens the generator with"});
}

std::vector<std::string> checks() { return {std::string(kAgree), std::string(kDevicePoints), std::string(kCoverage)}; }

std::size_t point_cases(const ConformSettings& settings) { return std::max<std::size_t>(settings.device_points().size(), 1); }
std::size_t file_texts(const ConformSettings& settings) {
    return settings.corpus().entries.size() - settings.corpus().built_in;
}

// A case per device, one per device points entry (or one that says there
// are none), one per text of the --corpus file, and the coverage.
std::size_t case_count(const ConformSettings& settings) {
    return device_rows().size() + point_cases(settings) + file_texts(settings) + 1;
}

void run_case(Probe& probe, std::size_t case_index) {
    const auto rows = device_rows();
    const ConformSettings& settings = probe.settings();
    if (case_index < rows.size()) {
        device_range_agrees(probe, case_index, *rows[case_index]);
        return;
    }
    const std::size_t file_index = case_index - rows.size() - point_cases(settings);
    if (case_index >= rows.size() + point_cases(settings)) {
        if (file_index < file_texts(settings)) {
            corpus_range_agrees(probe, case_index, settings.corpus().entries[settings.corpus().built_in + file_index]);
        } else {
            coverage(probe, case_index);
        }
        return;
    }
    const auto& points = settings.device_points();
    if (points.empty()) {
        probe.observe(Verdict::Skipped, kDevicePoints,
                      noted("not checked: no device points item (0x3400) given with --device-points or --parameters"));
        return;
    }
    const auto entry = std::next(points.begin(), static_cast<std::ptrdiff_t>(case_index - rows.size()));
    device_points_followed(probe, case_index, entry->first, entry->second);
}

}  // namespace

ProbeGroup range_group() { return {"ranges", checks, case_count, run_case}; }

}  // namespace kxcli::conform
