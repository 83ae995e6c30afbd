/*
 * Writes a probe's events as escaped lines and reads them back into a Transcript. Observations
 * gather in pending_ until begin or finish flushes them, so they reach the file in the order they
 * were made. Reading splits at newlines, then at TABs, and unescapes last, which works because
 * append_field leaves neither character raw inside a field.
 */
#include "conform/probe_protocol.hpp"

#include <charconv>

namespace kxcli::conform {
namespace {

// The TAB goes before the field, so a line is its mark followed by its fields, and an empty field
// still counts.
void append_field(std::string& out, std::string_view field) {
    out += '\t';
    for (const char c : field) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

// Any other escaped character stands for itself, which turns a doubled backslash into one; a lone
// backslash at the end is kept.
std::string unescaped(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        switch (field[++i]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: out += field[i];
        }
    }
    return out;
}

// Returns at least one field even for an empty line, so read_transcript may look at fields[0]
// unchecked.
std::vector<std::string> fields_of(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(unescaped(line.substr(start, tab == std::string_view::npos ? tab : tab - start)));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

void ProbeWriter::begin(std::size_t case_index, std::string_view check, std::string_view input) {
    pending_ += '@';
    append_field(pending_, std::to_string(case_index));
    append_field(pending_, check);
    append_field(pending_, input);
    pending_ += '\n';
    flush();
}

void ProbeWriter::observe(const Observation& observation) {
    pending_ += '=';
    append_field(pending_, verdict_name(observation.verdict));
    append_field(pending_, observation.check);
    append_field(pending_, observation.evidence.input);
    append_field(pending_, observation.evidence.answer);
    append_field(pending_, observation.evidence.expected);
    append_field(pending_, observation.evidence.note);
    pending_ += '\n';
}

void ProbeWriter::finish() {
    pending_ += ".\n";
    flush();
}

void ProbeWriter::flush() {
    // Without the fflush the line could sit in the stdio buffer and be lost when the library
    // crashes in the announced call.
    std::fwrite(pending_.data(), 1, pending_.size(), out_);
    std::fflush(out_);
    pending_.clear();
}

Transcript read_transcript(std::string_view text) {
    Transcript transcript;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline, as a killed probe may leave, is still parsed; the field
        // counts below drop it if fields are missing.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line == ".") {
            transcript.finished = true;
            continue;
        }
        const std::vector<std::string> fields = fields_of(line);
        if (fields[0] == "@" && fields.size() == 4) {
            std::size_t index = 0;
            const auto [at, error] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), index);
            // The whole field must be a number: "12x" is passed over, and last keeps the earlier
            // progress line.
            if (error != std::errc() || at != fields[1].data() + fields[1].size()) continue;
            transcript.last = Progress{index, fields[2], fields[3]};
        } else if (fields[0] == "=" && fields.size() == 7) {
            const std::optional<Verdict> verdict = parse_verdict(fields[1]);
            if (!verdict) continue;
            transcript.observations.push_back({*verdict, fields[2], {fields[3], fields[4], fields[5], fields[6]}});
        }
    }
    return transcript;
}

}  // namespace kxcli::conform
