// What a check found: a verdict, and the evidence that shows why.
#ifndef KXCPU_CONFORM_VERDICT_HPP
#define KXCPU_CONFORM_VERDICT_HPP

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kxcli::conform {

// In the order in which one outweighs another when a check is made on many
// inputs: one failure fails the check; an input the library does not support
// counts for nothing as long as another one passes.
enum class Verdict {
    Fail,
    Warn,
    Pass,
    Unsupported, // the library refuses every input of this device
    Info,        // a figure, never a verdict (speed)
    Skipped,     // nothing could be checked: an entry point is missing, or no input
};

std::string_view verdict_name(Verdict verdict) noexcept;
std::optional<Verdict> parse_verdict(std::string_view name) noexcept;

struct Evidence {
    std::string input;    // what the library was given
    std::string answer;   // what came back
    std::string expected; // what the contract asks for
    std::string note;     // what it means for the plug-in, or why nothing was checked
};

// Evidence that is a note alone: why nothing was checked.
inline Evidence noted(std::string note) {
    Evidence evidence;
    evidence.note = std::move(note);
    return evidence;
}

// One finding of one check on one input.
struct Observation {
    Verdict verdict = Verdict::Pass;
    std::string check;
    Evidence evidence;
};

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_VERDICT_HPP
