#include "conform/export_checks.hpp"

#include <algorithm>
#include <iterator>

#include "conform/groups.hpp"
#include "conform/library_symbols.hpp"
#include "conform/probe_runner.hpp"

namespace kxcli::conform {
namespace {

// What the plug-in does when the entry point is missing. The bridge never
// calls a missing entry point: it answers 0x04000005 (KXCPU_NO_ENTRY_POINT)
// in its place, and the operation step that made the call passes that up.
struct Consequence {
    Entry entry;
    // Becomes the last text of a Fail row; it is not used when the entry point is present.
    const char* plugin_answer;
};

// Used by the rows of ObjectNew and ObjectDelete and appended by refusal, so it has to read well
// both on its own and after "and".
constexpr const char* kRefused =
    "the plug-in refuses the library: it is unloaded at once and counts as absent, so the CPU types that "
    "select it get 0x04000004 (KXCPU_NO_GENERATOR) from every call, and their conversions fail";

// The order here is the order of the rows in the report. A change in how the plug-in reacts to a
// missing entry point has to be carried over by hand, as these texts are plain strings.
constexpr Consequence kConsequences[] = {
    {Entry::ObjectNew, kRefused},
    {Entry::ObjectDelete, kRefused},
    {Entry::Open, "DeviceCheckTableMake2 does not report it: the generator is never opened, and every later call "
                  "reaches an object that did not open"},
    {Entry::Close, "not examined: DeleteCPU goes on to ObjectDelete without closing the object"},
    {Entry::SetParameterBlock, "not examined: ParameterBlockSet (operation 20) hands the library no items"},
    {Entry::ChangePToMcode, "GetNopCodeData answers its default, 0x5D400000"},
    {Entry::ChangeTextToDevcode, "the plug-in answers 0x04000005 from DeviceSizeCheckConvert"},
    {Entry::ChangeTextToEdevcode,
     "the plug-in answers 0x04000005 from DeviceConvert kinds 0, 1, 10 and 11, DeviceConvertEX kinds 0 and 10, "
     "and the four DeviceCheckConvert operations"},
    {Entry::ChangeEdevToTextcode, "the plug-in answers 0x04000005 from DeviceConvert kind 3"},
    {Entry::ChangeEDevListToMonitorSequence, "the plug-in answers 0x04000005 from DeviceSequenceConvert"},
    {Entry::CheckDeviceKind, "the plug-in answers 0x04000005 from DeviceSizeCheckConvert"},
    {Entry::CheckEDeviceKind,
     "the plug-in answers 0x04000005 from DeviceConvert kinds 0 and 10, DeviceConvertEX kinds 0 and 10, and the "
     "DeviceCheckConvert operations with DetailFlag 0"},
    {Entry::CheckEDeviceKindDetail,
     "the plug-in answers 0x04000005 from DeviceConvert kinds 1 and 11 and the four DeviceCheckConvert operations"},
    {Entry::CheckEDeviceRange,
     "the plug-in answers 0x04000005 from DeviceConvert kinds 0 and 1, DeviceConvertEX kind 0, DeviceCheckConvert "
     "and DeviceCheckConvertEX, for every device but the file registers ZR and ER"},
    {Entry::ReadEDeviceRange,
     "the plug-in answers 0x04000005 from DeviceConvert kinds 0 and 1, DeviceConvertEX kind 0, DeviceCheckConvert "
     "and DeviceCheckConvertEX when a point count is given (never taking it as a range), except for ZR and ER"},
};
// Adding an entry point to the contract stops the build until the table has a line for it. The
// test compares counts, so which entry each line names is up to the editor.
static_assert(std::size(kConsequences) == kEntryCount);

// What linkers put into the dynamic symbol table of any shared library.
constexpr std::string_view kLinkerSymbols[] = {"_init", "_fini", "_edata", "_end", "__bss_start"};

// Keeps a row readable when a library exports hundreds of names: seven names come out as the first
// five, then " and 2 more". An empty list gives an empty text.
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < 5; ++i) text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > 5) text += " and " + std::to_string(names.size() - 5) + " more";
    return text;
}

std::string exports_check(Entry entry) { return std::string("exports.") + entry_name(entry); }

std::vector<std::string> checks() {
    std::vector<std::string> names = {std::string(kLoadCheck)};
    for (const Consequence& consequence : kConsequences) names.push_back(exports_check(consequence.entry));
    return names;
}

std::size_t case_count(const ConformSettings&) { return 1; }

void check_entry_points(Probe& probe, std::size_t) {
    for (const Consequence& consequence : kConsequences) {
        const std::string check = exports_check(consequence.entry);
        if (probe.api().has(consequence.entry)) {
            probe.observe(Verdict::Pass, check, {entry_name(consequence.entry), "present", "", ""});
        } else {
            probe.fail(check, {entry_name(consequence.entry), "missing", "present", consequence.plugin_answer});
        }
    }
}

}  // namespace

ProbeGroup exports_group() { return {"exports", checks, case_count, check_entry_points}; }

void check_symbol_table(Report& report, const std::string& path) {
    constexpr std::string_view kCheck = "exports.symbols";
    const ExportedSymbols symbols = read_exported_symbols(path);
    if (!symbols.read) {
        report.add({Verdict::Skipped, std::string(kCheck), {path, "", "", "not checked: " + symbols.why}});
        return;
    }
    std::vector<std::string> cxx;
    std::vector<std::string> unexpected;
    for (const std::string& name : symbols.names) {
        if (std::ranges::find(kEntryPointNames, name) != std::end(kEntryPointNames)) continue;
        if (std::ranges::find(kLinkerSymbols, name) != std::end(kLinkerSymbols)) continue;
        (name.starts_with("_Z") ? cxx : unexpected).push_back(name);
    }
    const std::string input = "the dynamic symbol table (" + symbols.format + ")";
    constexpr const char* kExpected = "the entry points of kxcodegen.h and nothing else";
    if (!cxx.empty()) {
        report.add({Verdict::Warn, std::string(kCheck),
                    {input, std::to_string(cxx.size()) + " C++ symbol(s): " + listed(cxx), kExpected,
                     "C++ symbols in a library's exports can bind to the host's or another library's"}});
    } else if (!unexpected.empty()) {
        report.add({Verdict::Warn, std::string(kCheck),
                    {input, std::to_string(unexpected.size()) + " other symbol(s): " + listed(unexpected), kExpected,
                     "names a host does not look for, which may clash with others in the process"}});
    } else {
        report.add({Verdict::Pass, std::string(kCheck), {input, std::to_string(symbols.names.size()) + " symbols", "", ""}});
    }
}

std::string refusal(const Report& report) {
    for (const Entry entry : {Entry::ObjectNew, Entry::ObjectDelete})
        if (report.verdict(exports_check(entry)) == Verdict::Fail)
            return std::string("not checked: the library lacks ") + entry_name(entry) + ", and " + kRefused;
    return {};
}

}  // namespace kxcli::conform
