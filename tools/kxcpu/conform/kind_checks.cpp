// Kinds of every record the library accepts: the two kind queries agree, and
// give what the plug-in derives an access size and a radix from.
#include "conform/calls.hpp"
#include "conform/evidence.hpp"
#include "conform/groups.hpp"
#include "series/rules_shared_with_tools.hpp"

namespace kxcli::conform {
namespace {

using kx::series::access_size_of;
using kx::series::KindQuery;

// These names tie each verdict to a row declared by checks(), so both sides use the constants.
constexpr std::string_view kAgree = "kinds.agree";
constexpr std::string_view kAccessSize = "kinds.access_size";
constexpr std::string_view kDetailValue = "kinds.detail_value";
constexpr std::string_view kSizeCheck = "kinds.size_check";

// A refusal shows the result code alone, since the kind and detail values count only when the
// result is 0.
std::string kind_answer(std::string_view entry, const KindAnswer& answer, bool detail) {
    if (answer.result != 0) return std::string(entry) + " answered " + shown_code(answer.result);
    return std::string(entry) + ": kind " + std::to_string(answer.kind) +
           (detail ? ", detail " + std::to_string(answer.detail) : "");
}

// The values a radix can be derived from: 2 to 5 mean decimal, 6 hexadecimal. 1 and 7 are both
// out.
bool in_detail_range(std::int16_t detail) { return detail >= 2 && detail <= 6; }

// Passes when both queries accept and name the same kind, or when CheckEDeviceKind refuses and the
// detail query refuses too or answers 9 or 10. A refusal beside detail kind 4 fails, and so does
// an accepted kind beside a refused detail query.
void agreement(Probe& probe, const std::string& input, const KindAnswer& kind, const KindAnswer& detail) {
    const bool both = kind.result == 0 && detail.result == 0;
    // The detail kinds 9 and 10 are the detail query's own: the other
    // query may refuse such a record.
    const bool detail_only = kind.result != 0 && (detail.result != 0 || detail.kind == 9 || detail.kind == 10);
    if ((both && kind.kind == detail.kind) || detail_only) {
        probe.pass(kAgree);
        return;
    }
    probe.fail(kAgree, {input, kind_answer("CheckEDeviceKind", kind, false) + "; " +
                                   kind_answer("CheckEDeviceKindDetail", detail, true),
                        "the same kind from both (CheckEDeviceKind may refuse the detail kinds 9 and 10)",
                        "the kind and the detail conversions would size the device differently"});
}

void access_sizes(Probe& probe, const std::string& input, const EDevCode& record, const KindAnswer& kind,
                  const KindAnswer& detail) {
    // The kind conversions ask only about records that pass their screening.
    if (kx::series::passes_screening(record) &&
        (kind.result != 0 || access_size_of(KindQuery::Kind, kind.kind, record.DeviceCode) == 0)) {
        // A size of 0 from access_size_of is treated as no size at all. Records that fail the
        // screening skip this half, but the detail query below is judged for them as well.
        probe.fail(kAccessSize, {input, kind_answer("CheckEDeviceKind", kind, false),
                                 "a kind from 1 to 8 (5 only for LTN, LSTN and LCN)",
                                 "DeviceConvert kind 0 answers 0x01802001 for the text"});
        return;
    }
    // Reached only when the first half found nothing, so a record gets one row for this check even
    // if both queries give no size.
    if (detail.result != 0 || access_size_of(KindQuery::Detail, detail.kind, record.DeviceCode) == 0) {
        probe.fail(kAccessSize, {input, kind_answer("CheckEDeviceKindDetail", detail, true),
                                 "a kind from 1 to 10 (5 only for LTN, LSTN and LCN)",
                                 "DeviceConvert kind 1 answers 0x01802001 for the text"});
        return;
    }
    probe.pass(kAccessSize);
}

// The detail value of the record, and of the record the plug-in's
// check-convert asks about: its DeviceCode alone.
void detail_values(Probe& probe, std::size_t case_index, const std::string& input, const EDevCode& record,
                   const KindAnswer& detail, kx_gen g) {
    // A refused detail query is not judged here: access_sizes has already failed the record in
    // that case. The function goes on to the second query.
    if (detail.result == 0 && !in_detail_range(detail.detail)) {
        probe.fail(kDetailValue, {input, kind_answer("CheckEDeviceKindDetail", detail, true),
                                  "a detail value from 2 to 6", "it gives no radix: 2 to 5 are decimal, 6 hexadecimal"});
        return;
    }
    // Value initialisation zeroes the remaining fields, so the library sees nothing of the
    // original record but its DeviceCode.
    EDevCode code_only{};
    code_only.DeviceCode = record.DeviceCode;
    const std::string query = input + " (DeviceCode " + shown_hex(record.DeviceCode) + " alone)";
    probe.begin(case_index, kDetailValue, query);
    const KindAnswer asked = device_kind_detail(probe.api(), g, code_only);
    probe.bounds(query, Entry::CheckEDeviceKindDetail, asked.overran);
    // This query has to succeed as well as give a value in range, unlike the first one above,
    // where a refusal is let through.
    if (asked.result != 0 || !in_detail_range(asked.detail)) {
        probe.fail(kDetailValue, {query, kind_answer("CheckEDeviceKindDetail", asked, true),
                                  "a detail value from 2 to 6",
                                  "the DeviceCheckConvert operations answer 0x01802001 for the text"});
        return;
    }
    probe.pass(kDetailValue);
}

// Follows the size check of the plug-in in two steps: the text becomes a DevCode, and that record
// goes to CheckDeviceKind. It needs neither of the EDevCode queries, so it can run when they are
// missing.
void size_check(Probe& probe, std::size_t case_index, const CorpusEntry& entry, kx_gen g) {
    if (!probe.has(kSizeCheck, {Entry::ChangeTextToDevcode, Entry::CheckDeviceKind})) return;
    probe.begin(case_index, kSizeCheck, entry.shown);
    const DevAnswer dev = text_to_devcode(probe.api(), g, entry.text);
    // A text the library refuses leaves no record to ask about and counts neither as a pass nor as
    // a failure.
    if (dev.result != 0) return;
    const FlagAnswer kind = size_check_kind(probe.api(), g, dev.record);
    probe.bounds(entry.shown, Entry::CheckDeviceKind, kind.overran);
    // Both parts matter: result 0 with flag 0 still fails, because a flag of 0 means the device
    // was not accepted.
    if (kind.result == 0 && kind.flag != 0) {
        probe.pass(kSizeCheck);
        return;
    }
    probe.fail(kSizeCheck, {entry.shown + " -> " + shown_record(dev.record),
                            "CheckDeviceKind " + shown_code(kind.result) + ", flag " + std::to_string(kind.flag),
                            "0 and a flag other than 0", "DeviceSizeCheckConvert answers 0x01802001 for the text"});
}

std::vector<std::string> checks() {
    return {std::string(kAgree), std::string(kAccessSize), std::string(kDetailValue), std::string(kSizeCheck)};
}

// One case per corpus entry, so run_case can index the corpus directly with its case number.
std::size_t case_count(const ConformSettings& settings) { return settings.corpus().entries.size(); }

void run_case(Probe& probe, std::size_t case_index) {
    const CorpusEntry& entry = probe.settings().corpus().entries[case_index];
    const GeneratorApi& api = probe.api();
    const bool queries = api.has(Entry::ChangeTextToEdevcode) && api.has(Entry::CheckEDeviceKind) &&
                         api.has(Entry::CheckEDeviceKindDetail);
    if (!queries) {
        // The answers of has are dropped here; it is called once per check so that each of the
        // three is told which entry points it needs.
        for (const std::string_view check : {kAgree, kAccessSize, kDetailValue})
            probe.has(check, {Entry::ChangeTextToEdevcode, Entry::CheckEDeviceKind, Entry::CheckEDeviceKindDetail});
    }
    const kx_gen g = probe.object();
    if (queries) {
        probe.begin(case_index, kAgree, entry.shown);
        const EDevAnswer edev = text_to_edevcode(api, g, entry.text);
        // The three record checks apply to accepted texts only. Judging whether a text should have
        // been accepted is no part of this group.
        if (edev.result == 0) {
            const std::string input = entry.shown + " -> " + shown_record(edev.record);
            const KindAnswer kind = device_kind(api, g, edev.record);
            probe.bounds(input, Entry::CheckEDeviceKind, kind.overran);
            // Both answers are fetched before either is judged, because agreement compares them
            // and access_sizes reads both.
            const KindAnswer detail = device_kind_detail(api, g, edev.record);
            probe.bounds(input, Entry::CheckEDeviceKindDetail, detail.overran);
            agreement(probe, input, kind, detail);
            access_sizes(probe, input, edev.record, kind, detail);
            detail_values(probe, case_index, input, edev.record, detail, g);
        }
    }
    // Runs outside the condition above, so missing EDevCode entry points or a refused conversion
    // do not take this check away.
    size_check(probe, case_index, entry, g);
}

}  // namespace

ProbeGroup kind_group() { return {"kinds", checks, case_count, run_case}; }

}  // namespace kxcli::conform
