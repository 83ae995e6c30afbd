// Hostile inputs, each group in probe processes of its own, so that a crash
// or a hang is a finding with its input: the empty text, texts of the full
// 99 units, unpaired surrogates, every single UTF-16 unit, and records of
// every DeviceCode with their other bytes all 0 or all 0xFF. Whatever the
// library accepts goes on to the calls the plug-in would make next.
#include <cstring>

#include "conform/calls.hpp"
#include "conform/evidence.hpp"
#include "conform/groups.hpp"

namespace kxcli::conform {
namespace {

constexpr std::string_view kReverseNul = "text.reverse_nul";

// The calls the plug-in makes with a record, one after the other.
void exercise_record(Probe& probe, std::size_t case_index, std::string_view check, const std::string& input,
                     const EDevCode& record, kx_gen g) {
    const GeneratorApi& api = probe.api();
    probe.begin(case_index, check, input);
    if (api.has(Entry::ChangeEdevToTextcode)) {
        const TextAnswer back = edev_to_text(api, g, record);
        probe.bounds(input, Entry::ChangeEdevToTextcode, back.overran);
        if (back.result == 0 && !back.terminated) {
            probe.fail(kReverseNul, {input, "128 units without a NUL: " + shown_text(back.text, 24),
                                     "a NUL within the 128 units",
                                     "DeviceConvert kind 3 answers 0x01802001 for the record"});
        }
    }
    if (api.has(Entry::CheckEDeviceKind)) probe.bounds(input, Entry::CheckEDeviceKind, device_kind(api, g, record).overran);
    if (api.has(Entry::CheckEDeviceKindDetail))
        probe.bounds(input, Entry::CheckEDeviceKindDetail, device_kind_detail(api, g, record).overran);
    if (api.has(Entry::CheckEDeviceRange))
        probe.bounds(input, Entry::CheckEDeviceRange, device_range_flag(api, g, record).overran);
    if (api.has(Entry::ReadEDeviceRange)) probe.bounds(input, Entry::ReadEDeviceRange, device_range(api, g, record).overran);
    if (api.has(Entry::CheckDeviceKind)) {
        DevCode dev;
        std::memcpy(&dev, &record, sizeof dev);
        probe.bounds(input, Entry::CheckDeviceKind, size_check_kind(api, g, dev).overran);
    }
    if (api.has(Entry::ChangeEDevListToMonitorSequence)) {
        EDevCode list[1] = {record};
        announce(Entry::ChangeEDevListToMonitorSequence);
        api.ChangeEDevListToMonitorSequence(g, 0, list, 1, 0, 0);
    }
}

// Runs both text conversions and hands an accepted EDevCode on to exercise_record. The pass at the
// end is reached whether the library accepts or refuses the text, because a crash or hang is what
// keeps a probe from getting there.
void exercise_text(Probe& probe, std::size_t case_index, std::string_view check, std::u16string_view text) {
    const GeneratorApi& api = probe.api();
    const kx_gen g = probe.object();
    const std::string input = shown_text(text);
    probe.begin(case_index, check, input);
    if (api.has(Entry::ChangeTextToDevcode)) {
        const DevAnswer dev = text_to_devcode(api, g, text);
        probe.bounds(input, Entry::ChangeTextToDevcode, dev.overran);
    }
    if (api.has(Entry::ChangeTextToEdevcode)) {
        const EDevAnswer edev = text_to_edevcode(api, g, text);
        probe.bounds(input, Entry::ChangeTextToEdevcode, edev.overran);
        // The input now shows the text and the record. exercise_record announces it again, so a
        // crash in a later call is reported with the record that led to it.
        if (edev.result == 0) exercise_record(probe, case_index, check, input + " -> " + shown_record(edev.record), edev.record, g);
    }
    probe.pass(check);
}

// Fills the head up to one unit less than KX_GEN_TEXT_UNITS, which leaves room for the NUL. The
// six units of U3E0\G are followed by 93 times the digit 1.
std::u16string repeated(std::u16string_view head, char16_t unit) {
    std::u16string text(head);
    text.resize(KX_GEN_TEXT_UNITS - 1, unit);
    return text;
}

const std::vector<std::u16string>& longest_texts() {
    static const std::vector<std::u16string> texts = {
        repeated(u"", u'D'),       repeated(u"D", u'9'),      repeated(u"D", u'0'), repeated(u"", u'\\'),
        repeated(u"U3E0\\G", u'1'), repeated(u"X", u'F'),      repeated(u"D1Z", u'9'), repeated(u"D1.", u'F')};
    return texts;
}

const std::vector<std::u16string>& surrogate_texts() {
    static const std::vector<std::u16string> texts = {
        u"\xD800", u"\xDBFF", u"\xDC00", u"\xDFFF", u"D\xD800", u"D1\xDC00", u"\xDC00\xD800", u"D100\xDBFF",
        repeated(u"\xD800", u'1')};
    return texts;
}

template <const std::vector<std::u16string>& (*Texts)(), const char* Check>
ProbeGroup text_list_group(std::string_view name) {
    // The list and the check name are template arguments, so these lambdas capture nothing. There
    // is one case per text, and the index is the position in the list.
    return {name, [] { return std::vector<std::string>{Check}; },
            [](const ConformSettings&) { return Texts().size(); },
            [](Probe& probe, std::size_t i) { exercise_text(probe, i, Check, Texts()[i]); }};
}

// These are arrays with static storage because text_list_group takes the name as a template
// argument, which cannot point to a string literal.
constexpr char kEmptyText[] = "robustness.empty_text";
constexpr char kLongestText[] = "robustness.longest_text";
constexpr char kSurrogates[] = "robustness.unpaired_surrogates";
constexpr char kCharacters[] = "robustness.single_characters";
constexpr char kRecords[] = "robustness.records";

const std::vector<std::u16string>& empty_text() {
    static const std::vector<std::u16string> texts = {u""};
    return texts;
}

// Every UTF-16 unit but NUL (the empty text above), as a text of its own.
ProbeGroup single_characters() {
    return {"single_characters", [] { return std::vector<std::string>{kCharacters}; },
            [](const ConformSettings&) -> std::size_t { return 0xFFFF; },
            [](Probe& probe, std::size_t i) {
                // Case 0 is unit 0x0001 and case 0xFFFE is unit 0xFFFF; lone surrogates are among
                // them.
                const char16_t unit = static_cast<char16_t>(i + 1);
                exercise_text(probe, i, kCharacters, std::u16string_view(&unit, 1));
            }};
}

// DeviceCode 0 to 255, the other bytes 0, then the same with them 0xFF.
ProbeGroup records() {
    return {"records", [] { return std::vector<std::string>{kRecords}; },
            [](const ConformSettings&) -> std::size_t { return 512; },
            [](Probe& probe, std::size_t i) {
                EDevCode record;
                // Case 144 is DeviceCode 0x90 with zeros around it, and case 400 is the same code
                // with 0xFF around it. The code must be set after the memset, which would
                // overwrite it.
                std::memset(&record, i < 256 ? 0x00 : 0xFF, sizeof record);
                record.DeviceCode = static_cast<std::uint8_t>(i % 256);
                exercise_record(probe, i, kRecords, shown_record(record), record, probe.object());
                probe.pass(kRecords);
            }};
}

}  // namespace

std::vector<ProbeGroup> robustness_groups() {
    // The limit of kMaxProbeFailures applies per group, so a library that crashes on every single
    // character still has its records tried.
    return {text_list_group<empty_text, kEmptyText>("empty_text"),
            text_list_group<longest_texts, kLongestText>("longest_text"),
            text_list_group<surrogate_texts, kSurrogates>("unpaired_surrogates"), single_characters(), records()};
}

}  // namespace kxcli::conform
