#include "conform/probe.hpp"

#include "conform/calls.hpp"
#include "conform/evidence.hpp"
#include "conform/groups.hpp"

namespace kxcli::conform {

Probe::Probe(const ConformSettings& settings, const GeneratorApi& api, ProbeWriter& writer)
    : settings_(settings), api_(api), writer_(writer) {}

Probe::~Probe() = default;

kx_gen Probe::object() {
    if (!object_) {
        writer_.begin(case_index_, "lifecycle.open", open_input(settings_));
        object_ = std::make_unique<GeneratorObject>(api_);
        object_->open(settings_.open_items());
    }
    return object_->handle();
}

void Probe::begin(std::size_t case_index, std::string_view check, std::string_view input) {
    writer_.begin(case_index, check, input);
}

void Probe::observe(Verdict verdict, std::string_view check, Evidence evidence) {
    writer_.observe({verdict, std::string(check), std::move(evidence)});
}

bool Probe::has(std::string_view check, std::initializer_list<Entry> entries) {
    std::string missing;
    // Goes through the whole list before answering, so that one Skipped observation names all the
    // missing entries, separated by commas.
    for (const Entry entry : entries)
        if (!api_.has(entry)) missing += std::string(missing.empty() ? "" : ", ") + entry_name(entry);
    if (missing.empty()) return true;
    observe(Verdict::Skipped, check, noted("not checked: the library lacks " + missing));
    return false;
}

// The caller has already found out whether it overran; a pass is recorded without the input.
void Probe::bounds(std::string_view input, Entry entry, bool overran) {
    if (!overran) {
        pass(kOutputBounds);
        return;
    }
    fail(kOutputBounds, {std::string(input), std::string(entry_name(entry)) + " wrote past " +
                                                 std::string(output_of(entry)),
                         "nothing written past it", "the plug-in's memory behind that output is overwritten"});
}

}  // namespace kxcli::conform
