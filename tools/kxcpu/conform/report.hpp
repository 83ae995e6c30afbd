// The rows conform prints: one per check, however many inputs it was made
// on. A row's verdict is the weightiest of its observations; its evidence is
// that of the first observation with that verdict.
#ifndef KXCPU_CONFORM_REPORT_HPP
#define KXCPU_CONFORM_REPORT_HPP

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conform/verdict.hpp"

namespace kxcli::conform {

struct CheckRow {
    std::string check;
    Verdict verdict = Verdict::Skipped;
    std::size_t checked = 0; // observations that passed, failed or warned
    std::size_t failed = 0;
    Evidence evidence;
};

class Report {
public:
    // Fixes the rows and their order; a check that is observed without being
    // declared gets a row at the end.
    void declare(std::string_view check);
    // The note of a declared check that nothing was observed for.
    void set_unobserved_note(std::string_view check, std::string note);
    void add(const Observation& observation);

    std::vector<CheckRow> rows() const;
    // The verdict of an observed check; nullopt for one not observed.
    std::optional<Verdict> verdict(std::string_view check) const;
    bool failed() const noexcept { return failures_ > 0; }

private:
    struct Tally {
        CheckRow row;
        bool observed = false;
    };
    Tally& tally(std::string_view check);

    std::vector<Tally> tallies_;
    std::map<std::string, std::size_t, std::less<>> index_;
    std::map<std::string, std::string, std::less<>> unobserved_notes_;
    std::size_t failures_ = 0;
};

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_REPORT_HPP
