#include "conform/report.hpp"

namespace kxcli::conform {
namespace {

// The order of the Verdict enumerators is the ranking, the lowest value weighing most. Equal
// verdicts do not outweigh each other, which keeps the first evidence.
bool outweighs(Verdict a, Verdict b) { return static_cast<int>(a) < static_cast<int>(b); }

bool counts_as_checked(Verdict verdict) {
    return verdict == Verdict::Pass || verdict == Verdict::Fail || verdict == Verdict::Warn;
}

}  // namespace

Report::Tally& Report::tally(std::string_view check) {
    if (const auto found = index_.find(check); found != index_.end()) return tallies_[found->second];
    index_.emplace(std::string(check), tallies_.size());
    // The reference lasts until the next new check, since growing the vector may move the tallies.
    Tally& added = tallies_.emplace_back();
    added.row.check = check;
    return added;
}

void Report::declare(std::string_view check) { tally(check); }

void Report::set_unobserved_note(std::string_view check, std::string note) {
    unobserved_notes_.insert_or_assign(std::string(check), std::move(note));
}

void Report::add(const Observation& observation) {
    Tally& t = tally(observation.check);
    if (counts_as_checked(observation.verdict)) ++t.row.checked;
    if (observation.verdict == Verdict::Fail) {
        ++t.row.failed;
        ++failures_;
    }
    // The row starts out as Skipped, so the observed flag is needed to let a first observation in
    // whatever its weight.
    if (!t.observed || outweighs(observation.verdict, t.row.verdict)) {
        t.row.verdict = observation.verdict;
        t.row.evidence = observation.evidence;
        t.observed = true;
    }
}

std::optional<Verdict> Report::verdict(std::string_view check) const {
    const auto found = index_.find(check);
    if (found == index_.end() || !tallies_[found->second].observed) return std::nullopt;
    return tallies_[found->second].row.verdict;
}

std::vector<CheckRow> Report::rows() const {
    std::vector<CheckRow> rows;
    for (const Tally& t : tallies_) {
        CheckRow& row = rows.emplace_back(t.row);
        if (t.observed) continue;
        const auto note = unobserved_notes_.find(t.row.check);
        row.evidence.note = note != unobserved_notes_.end() ? note->second : "not checked: no input the library accepts reached it";
    }
    return rows;
}

}  // namespace kxcli::conform
