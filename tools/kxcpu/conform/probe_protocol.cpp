#include "conform/probe_protocol.hpp"

#include <charconv>
#include <cstdio>
#include <random>

namespace kxcli::conform {
namespace {

// Far beyond any line of the probe's: an observation carries a few texts of
// at most a few hundred bytes.
constexpr std::size_t kMaxLineBytes = 1 << 16;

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

void ProbeWriter::start_line(char kind) {
    pending_ += token_;
    pending_ += '\t';
    pending_ += kind;
}

void ProbeWriter::begin(std::size_t case_index, std::string_view check, std::string_view input) {
    start_line('@');
    append_field(pending_, std::to_string(case_index));
    append_field(pending_, check);
    append_field(pending_, input);
    pending_ += '\n';
    flush();
}

void ProbeWriter::calling(std::string_view entry) {
    start_line('>');
    append_field(pending_, entry);
    pending_ += '\n';
    flush();
}

void ProbeWriter::observe(const Observation& observation) {
    start_line('=');
    append_field(pending_, verdict_name(observation.verdict));
    append_field(pending_, observation.check);
    append_field(pending_, observation.evidence.input);
    append_field(pending_, observation.evidence.answer);
    append_field(pending_, observation.evidence.expected);
    append_field(pending_, observation.evidence.note);
    pending_ += '\n';
}

void ProbeWriter::fail_setup(std::string_view message) {
    start_line('!');
    append_field(pending_, message);
    pending_ += '\n';
    flush();
}

void ProbeWriter::finish() {
    start_line('.');
    pending_ += '\n';
    flush();
}

void ProbeWriter::flush() {
    sink_(pending_);
    pending_.clear();
}

bool TranscriptReader::feed(std::string_view bytes) {
    bool heard = false;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!overlong_ && partial_.size() + piece.size() <= kMaxLineBytes) {
            partial_ += piece;
        } else {
            overlong_ = true;
            partial_.clear();
        }
        if (end == std::string_view::npos) break;
        if (!overlong_ && read_line(partial_)) heard = true;
        partial_.clear();
        overlong_ = false;
    }
    return heard;
}

bool TranscriptReader::read_line(std::string_view line) {
    if (line.size() < token_.size() + 2 || !line.starts_with(token_) || line[token_.size()] != '\t') return false;
    line.remove_prefix(token_.size() + 1);
    const std::vector<std::string> fields = fields_of(line);
    const std::string& kind = fields[0];
    if (kind == "." && fields.size() == 1) {
        transcript_.finished = true;
    } else if (kind == "@" && fields.size() == 4) {
        std::size_t index = 0;
        const auto [at, error] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), index);
        if (error != std::errc() || at != fields[1].data() + fields[1].size()) return false;
        transcript_.last = Progress{index, fields[2], fields[3], {}};
    } else if (kind == ">" && fields.size() == 2) {
        if (transcript_.last) transcript_.last->call = fields[1];
    } else if (kind == "=" && fields.size() == 7) {
        const std::optional<Verdict> verdict = parse_verdict(fields[1]);
        if (!verdict) return false;
        transcript_.observations.push_back({*verdict, fields[2], {fields[3], fields[4], fields[5], fields[6]}});
    } else if (kind == "!" && fields.size() == 2) {
        transcript_.setup_error = fields[1];
    } else {
        return false;
    }
    return true;
}

std::string new_probe_token() {
    std::random_device random;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
        token += part;
    }
    return token;
}

}  // namespace kxcli::conform
