// What a probe process tells the kxcpu that started it, one line per event
// on its standard output:
//
//   @ CASE CHECK INPUT                       about to call the library for CASE
//   = VERDICT CHECK INPUT ANSWER EXPECTED NOTE  one observation
//   .                                        every case is done
//
// fields separated by TABs, with \\, \t, \n and \r escaped. A progress line
// is on its way before the call it announces, so that when the library
// crashes or hangs the last one names the case, the check and the input.
#ifndef KXCPU_CONFORM_PROBE_PROTOCOL_HPP
#define KXCPU_CONFORM_PROBE_PROTOCOL_HPP

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conform/verdict.hpp"

namespace kxcli::conform {

// The probe's side.
class ProbeWriter {
public:
    explicit ProbeWriter(std::FILE* out) noexcept : out_(out) {}
    ProbeWriter(const ProbeWriter&) = delete;
    ProbeWriter& operator=(const ProbeWriter&) = delete;

    // Written at once, with the observations before it.
    void begin(std::size_t case_index, std::string_view check, std::string_view input);
    // Kept until the next begin or finish.
    void observe(const Observation& observation);
    void finish();

private:
    void flush();
    std::FILE* out_;
    std::string pending_;
};

struct Progress {
    std::size_t case_index = 0;
    std::string check;
    std::string input;
};

// The starting kxcpu's side: what a probe wrote before it ended.
struct Transcript {
    std::vector<Observation> observations;
    std::optional<Progress> last; // the last progress line
    bool finished = false;        // the end line came
};

// Lines it does not know (a library that writes to standard output) are
// passed over.
Transcript read_transcript(std::string_view text);

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_PROBE_PROTOCOL_HPP
