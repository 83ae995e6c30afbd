// What a probe process tells the kxcpu that started it, one line per event
// on a channel of its own (never its standard output, which the library shares):
//
//   TOKEN @ CASE CHECK INPUT                       about to call the library for CASE
//   TOKEN > ENTRY                                  about to call this entry point
//   TOKEN = VERDICT CHECK INPUT ANSWER EXPECTED NOTE  one observation
//   TOKEN ! MESSAGE                                the probe itself failed (out of memory, say)
//   TOKEN .                                        every case is done
//
// fields separated by TABs, with \\, \t, \n and \r escaped. TOKEN is new for
// every run and reaches the probe on its standard input before the library
// is loaded: a line without it is not the probe's. A progress line is on its
// way before the call it announces, so that when the library crashes or
// hangs the last one names the case, the check, the input and the call.
#ifndef KXCPU_CONFORM_PROBE_PROTOCOL_HPP
#define KXCPU_CONFORM_PROBE_PROTOCOL_HPP

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conform/verdict.hpp"

namespace kxcli::conform {

// Where a probe's lines go: all of the bytes, at once.
using ProbeSink = std::function<void(std::string_view bytes)>;

// The probe's side.
class ProbeWriter {
public:
    ProbeWriter(ProbeSink sink, std::string token) : sink_(std::move(sink)), token_(std::move(token)) {}
    ProbeWriter(const ProbeWriter&) = delete;
    ProbeWriter& operator=(const ProbeWriter&) = delete;

    // Written at once, with the observations before it.
    void begin(std::size_t case_index, std::string_view check, std::string_view input);
    void calling(std::string_view entry);
    // Kept until the next begin, calling or finish.
    void observe(const Observation& observation);
    void fail_setup(std::string_view message);
    void finish();

private:
    void start_line(char kind);
    void flush();
    ProbeSink sink_;
    std::string token_;
    std::string pending_;
};

struct Progress {
    std::size_t case_index = 0;
    std::string check;
    std::string input;
    std::string call; // the entry point announced after it; empty when none was
};

// The starting kxcpu's side: what a probe wrote, fed as it arrives.
struct Transcript {
    std::vector<Observation> observations;
    std::optional<Progress> last;            // the last progress line
    std::optional<std::string> setup_error;  // the probe's own failure
    bool finished = false;                   // the end line came
};

class TranscriptReader {
public:
    explicit TranscriptReader(std::string token) : token_(std::move(token)) {}

    // Lines without the token, and a line longer than any the probe writes,
    // are passed over. Answers whether a line of the probe's came.
    bool feed(std::string_view bytes);
    const Transcript& transcript() const noexcept { return transcript_; }
    Transcript take() { return std::move(transcript_); }

private:
    bool read_line(std::string_view line);
    std::string token_;
    std::string partial_;
    bool overlong_ = false;
    Transcript transcript_;
};

// A token no library can guess.
std::string new_probe_token();

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_PROBE_PROTOCOL_HPP
