// What kxcpu says on standard error: every line begins with "kxcpu: ", so
// that its messages stand apart from those of the programs around it.
#ifndef KXCPU_CLI_MESSAGES_HPP
#define KXCPU_CLI_MESSAGES_HPP

#include <span>
#include <string>
#include <string_view>

namespace kxcli {

// Writes message to standard error, each of its lines after "kxcpu: ".
void print_message(std::string_view message);

// The candidate closest to word, when it is close enough to be a slip of the
// keyboard (a letter left out, added, changed or two swapped); empty if none.
std::string closest_match(std::string_view word, std::span<const std::string> candidates);

// message, and "; did you mean X?" when a candidate is that close to word.
std::string with_suggestion(std::string message, std::string_view word, std::span<const std::string> candidates);

}  // namespace kxcli

#endif  // KXCPU_CLI_MESSAGES_HPP
