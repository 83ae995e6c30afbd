// Text to record on the corpus: the two conversions agree, the reverse text
// is terminated and converts back to the same record, and the codes name rows
// of the device name table (for the built-in corpus, the row it was written
// from).
#include "conform/calls.hpp"
#include "conform/evidence.hpp"
#include "conform/groups.hpp"

namespace kxcli::conform {
namespace {

constexpr std::string_view kAgrees = "text.devcode_agrees";
// The robustness checks report a missing NUL under the same name. Within one Report both end up in
// a single row, since rows are found by name.
constexpr std::string_view kReverseNul = "text.reverse_nul";
constexpr std::string_view kRoundTrip = "text.round_trip";
constexpr std::string_view kDeviceCodes = "text.device_codes";

// The names made here are used both for the list of checks and for the observations. They must
// match exactly, or an observation would open a row of its own at the end of the report.
std::string device_check(const kx::DeviceName& row) { return "device." + row_name(row); }
std::string qualifier_check(const kx::DeviceName& row) { return "qualifier." + row_name(row); }

std::string code_named(std::string_view field, std::uint8_t code) {
    const kx::DeviceName* row = kx::find_device_name(code);
    return std::string(field) + " " + shown_hex(code) + (row != nullptr ? " (" + row_name(*row) + ")" : "");
}

// Compares a second conversion of the text with the EDevCode answer run_case already has. It is
// called for refused texts too, because refusing in one conversion and accepting in the other is a
// disagreement.
void agreement(Probe& probe, const CorpusEntry& entry, const EDevAnswer& edev, kx_gen g) {
    if (!probe.has(kAgrees, {Entry::ChangeTextToDevcode})) return;
    const DevAnswer dev = text_to_devcode(probe.api(), g, entry.text);
    probe.bounds(entry.shown, Entry::ChangeTextToDevcode, dev.overran);
    // Acceptance is compared, not the codes: two different nonzero results are both refusals and
    // pass.
    if ((edev.result == 0) != (dev.result == 0)) {
        probe.fail(kAgrees, {entry.shown,
                             "ChangeTextToEdevcode " + shown_code(edev.result) + ", ChangeTextToDevcode " +
                                 shown_code(dev.result),
                             "both accept it or both refuse it",
                             "DeviceSizeCheckConvert and DeviceConvert would disagree about the text"});
    } else if (edev.result == 0 && !same_record(edev.record, dev.record)) {
        probe.fail(kAgrees, {entry.shown, "DevCode " + shown_record(dev.record),
                             "the first ten bytes of the EDevCode: " + shown_record(edev.record),
                             "DeviceSizeCheckConvert and DeviceConvert would give different records"});
    } else {
        probe.pass(kAgrees);
    }
}

// The row of the built-in entry: supported, and named by its code.
void table_rows(Probe& probe, const CorpusEntry& entry, const EDevAnswer& edev) {
    const EDevCode& r = edev.record;
    if (entry.device != nullptr) {
        // The record has one byte for the device, so the table code is cut to its low byte: a row
        // with code 0x01A8 would expect 0xA8.
        const auto expected = static_cast<std::uint8_t>(entry.device->code & 0xFF);
        if (edev.result != 0) {
            // A refused device is reported as Unsupported and not as a failure, since a library
            // need not know every row of the table. It does not raise the row's count of checked
            // inputs either.
            probe.observe(Verdict::Unsupported, device_check(*entry.device),
                          {entry.shown, "refused: " + shown_code(edev.result), "", ""});
        } else if (r.DeviceCode != expected) {
            probe.fail(device_check(*entry.device),
                       {entry.shown, code_named("DeviceCode", r.DeviceCode), code_named("DeviceCode", expected),
                        "the plug-in names and sizes the device by its code"});
        } else {
            probe.pass(device_check(*entry.device));
        }
    }
    // Device and qualifier are judged separately, so one entry can pass for its device and fail
    // for its qualifier. Entries without a qualifier are done here.
    if (entry.qualifier == nullptr) return;
    const std::string check = qualifier_check(*entry.qualifier);
    const auto code = static_cast<std::uint8_t>(entry.qualifier->code & 0xFF);
    if (edev.result != 0) {
        probe.observe(Verdict::Unsupported, check, {entry.shown, "refused: " + shown_code(edev.result), "", ""});
    } else if (entry.qualifier_without_number) {
        // Just the prefix bit is looked at: Flags 0x40 and 0x41 both pass as long as ExtDeviceCode
        // is 0, while 0x01 fails.
        if ((r.Flags & KX_EDEV_FLAG_PREFIX) != 0 && r.ExtDeviceCode == 0) {
            probe.pass(check);
        } else {
            probe.fail(check, {entry.shown, "Flags " + shown_hex(r.Flags) + ", " + code_named("ExtDeviceCode", r.ExtDeviceCode),
                               "the prefix flag 0x40 and ExtDeviceCode 0",
                               "the plug-in puts a number prefix into ExtNumber only with the prefix flag: "
                               "the qualifier's number would be lost"});
        }
    } else if (r.ExtDeviceCode != code) {
        probe.fail(check, {entry.shown, code_named("ExtDeviceCode", r.ExtDeviceCode), code_named("ExtDeviceCode", code),
                           "the plug-in builds the address word of a U or J text from ExtNumber"});
    } else {
        probe.pass(check);
    }
}

bool names_a_row(std::uint8_t code) { return kx::find_device_name(code) != nullptr; }

void device_codes(Probe& probe, const CorpusEntry& entry, const EDevCode& r) {
    // Looks at DeviceCode first and at ExtDeviceCode after that, returning at the first fault, so
    // an entry gives one observation for this check. The record must come from an accepted text.
    if (!names_a_row(r.DeviceCode) && !is_constant_code(r.DeviceCode)) {
        probe.fail(kDeviceCodes, {entry.shown, code_named("DeviceCode", r.DeviceCode),
                                  "a code of the device name table, or a constant (0xA0 to 0xA3, 0xA6, 0xA7)",
                                  "the plug-in's check-convert gives no device name for it"});
        return;
    }
    const std::uint8_t ext = r.ExtDeviceCode;
    // The two marks have to be tested ahead of the next condition, which lets any value through
    // that equals DeviceCode and would accept a mark in that case.
    if (ext == KX_EXT_PREFIXED || ext == KX_EXT_PREFIXED_D3) {
        probe.fail(kDeviceCodes, {entry.shown, code_named("ExtDeviceCode", ext), "0, 0xD3, a qualifier's code or DeviceCode",
                                  "0xD8 and 0xDA are the plug-in's own marks of an applied number prefix: it clears "
                                  "them before the reverse conversion"});
        return;
    }
    // Four kinds of value are fine: 0, KX_EXT_D3, a repeat of DeviceCode, and a code that names a
    // row of the table.
    if (ext != 0 && ext != KX_EXT_D3 && ext != r.DeviceCode && !names_a_row(ext)) {
        probe.fail(kDeviceCodes, {entry.shown, code_named("ExtDeviceCode", ext), "0, 0xD3, a qualifier's code or DeviceCode",
                                  "the plug-in's check-convert gives no name to the qualifier"});
        return;
    }
    probe.pass(kDeviceCodes);
}

void round_trip(Probe& probe, std::size_t case_index, const CorpusEntry& entry, const EDevCode& record, kx_gen g) {
    if (!probe.has(kReverseNul, {Entry::ChangeEdevToTextcode})) {
        // The answer is dropped because the outcome is known. The call is made so that the round
        // trip check is also asked about the missing entry point under its own name.
        probe.has(kRoundTrip, {Entry::ChangeEdevToTextcode});
        return;
    }
    const GeneratorApi& api = probe.api();
    // A crash in the reverse conversion counts against the NUL check. Before the text is converted
    // back, the announcement changes to the round trip check, with the reverse text as its input.
    probe.begin(case_index, kReverseNul, entry.shown);
    const TextAnswer back = edev_to_text(api, g, record);
    probe.bounds(entry.shown, Entry::ChangeEdevToTextcode, back.overran);
    const std::string from = entry.shown + " -> " + shown_record(record);
    // With a refused record there is no text to look at, so the failure goes to the round trip and
    // the NUL check gets no observation from this entry.
    if (back.result != 0) {
        probe.fail(kRoundTrip, {from, "ChangeEdevToTextcode answered " + shown_code(back.result), "the record's text",
                                "DeviceConvert kind 3 passes the code up to the host"});
        return;
    }
    if (!back.terminated) {
        probe.fail(kReverseNul, {from, "128 units without a NUL: " + shown_text(back.text, 24),
                                 "a NUL within the 128 units", "DeviceConvert kind 3 answers 0x01802001 for the record"});
        // Without a NUL the end of the text is unknown, so converting it back would say nothing
        // about the record. The round trip is noted as skipped instead.
        probe.observe(Verdict::Skipped, kRoundTrip, noted("not checked: the reverse text has no NUL"));
        return;
    }
    probe.pass(kReverseNul);
    const std::string there = from + " -> " + shown_text(back.text);
    // The reverse buffer holds 128 units but a text for conversion at most 99. A terminated text
    // of 100 to 127 units therefore passes the NUL check and fails here.
    if (back.text.size() >= KX_GEN_TEXT_UNITS) {
        probe.fail(kRoundTrip, {there, std::to_string(back.text.size()) + " units", "at most 99 units",
                                "the plug-in does not hand a text of 100 units or more to the generator"});
        return;
    }
    probe.begin(case_index, kRoundTrip, shown_text(back.text));
    const EDevAnswer again = text_to_edevcode(api, g, back.text);
    probe.bounds(shown_text(back.text), Entry::ChangeTextToEdevcode, again.overran);
    if (again.result != 0) {
        probe.fail(kRoundTrip, {there, "refused: " + shown_code(again.result), shown_record(record),
                                "the text the library writes for a record does not convert back"});
    } else if (!same_record(again.record, record)) {
        // The records are compared, not the texts: the library may write a text differently from
        // the corpus, as long as it leads back to the same record.
        probe.fail(kRoundTrip, {there, shown_record(again.record), shown_record(record),
                                "text -> record -> text -> record changes the record"});
    } else {
        probe.pass(kRoundTrip);
    }
}

std::vector<std::string> checks() {
    // The fixed checks come first, then one per device row and one per qualifier row of the table,
    // whether or not a corpus entry reaches them.
    std::vector<std::string> names = {std::string(kAgrees), std::string(kReverseNul), std::string(kRoundTrip),
                                      std::string(kDeviceCodes), std::string(kOutputBounds)};
    for (const kx::DeviceName* row : device_rows()) names.push_back(device_check(*row));
    for (const kx::DeviceName* row : qualifier_rows()) names.push_back(qualifier_check(*row));
    return names;
}

std::size_t case_count(const ConformSettings& settings) { return settings.corpus().entries.size(); }

void run_case(Probe& probe, std::size_t case_index) {
    const CorpusEntry& entry = probe.settings().corpus().entries[case_index];
    if (!probe.has(kDeviceCodes, {Entry::ChangeTextToEdevcode})) {
        // Every later step starts from the EDevCode, so without ChangeTextToEdevcode nothing of
        // this case can run. Each check the entry would have reached is asked about in turn, its
        // device and qualifier included.
        for (const std::string_view check : {kAgrees, kReverseNul, kRoundTrip, kOutputBounds})
            probe.has(check, {Entry::ChangeTextToEdevcode});
        if (entry.device != nullptr) probe.has(device_check(*entry.device), {Entry::ChangeTextToEdevcode});
        if (entry.qualifier != nullptr) probe.has(qualifier_check(*entry.qualifier), {Entry::ChangeTextToEdevcode});
        return;
    }
    const kx_gen g = probe.object();
    // The announcement also covers the ChangeTextToDevcode call in agreement, which makes none of
    // its own.
    probe.begin(case_index, kAgrees, entry.shown);
    const EDevAnswer edev = text_to_edevcode(probe.api(), g, entry.text);
    probe.bounds(entry.shown, Entry::ChangeTextToEdevcode, edev.overran);
    agreement(probe, entry, edev, g);
    table_rows(probe, entry, edev);
    // The two checks above need to see refusals as well. The two below read the record, which
    // means something just when the text was accepted.
    if (edev.result != 0) return;
    device_codes(probe, entry, edev.record);
    round_trip(probe, case_index, entry, edev.record, g);
}

}  // namespace

ProbeGroup text_group() { return {"text", checks, case_count, run_case}; }

}  // namespace kxcli::conform
