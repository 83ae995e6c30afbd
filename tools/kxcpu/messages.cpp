#include "messages.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

#include "system/system.hpp"

namespace kxcli {
namespace {

// Edits that turn a into b: insertions, deletions, substitutions and swaps of
// neighbours (the optimal string alignment distance).
std::size_t edit_distance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i bytes of a and the first j of b; row and column
    // 0 are pure insertions or deletions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    std::iota(d[0].begin(), d[0].end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap costs one edit: for "form" and "from", d[3][3] becomes d[1][1] + 1 = 1, where
            // substitutions alone give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

void print_message(std::string_view message) {
    std::string text;
    for (;;) {
        const std::size_t end = message.find('\n');
        (text += "kxcpu: ").append(message.substr(0, end)) += '\n';
        if (end == std::string_view::npos) break;
        message.remove_prefix(end + 1);
    }
    system::write_text(system::kStandardError, text);
}

std::string closest_match(std::string_view word, std::span<const std::string> candidates) {
    // One slip in a short word, two in a longer one.
    const std::size_t allowed = word.size() <= 4 ? 1 : 2;
    std::string best;
    // Starting one above the limit rejects anything farther away, and the strict comparison below
    // keeps the first of equally close candidates.
    std::size_t best_distance = allowed + 1;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = edit_distance(word, candidate);
        if (distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best;
}

std::string with_suggestion(std::string message, std::string_view word, std::span<const std::string> candidates) {
    const std::string suggestion = closest_match(word, candidates);
    if (!suggestion.empty()) ((message += "; did you mean ") += suggestion) += '?';
    return message;
}

}  // namespace kxcli
