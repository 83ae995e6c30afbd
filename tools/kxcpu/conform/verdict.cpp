/*
 * Translates verdicts to names and back through one table, so that each name parses to the verdict
 * it was printed from.
 */
#include "conform/verdict.hpp"

#include <array>

namespace kxcli::conform {
namespace {

constexpr std::array<std::pair<Verdict, std::string_view>, 6> kNames = {{
    {Verdict::Fail, "fail"},
    {Verdict::Warn, "warn"},
    {Verdict::Pass, "pass"},
    {Verdict::Unsupported, "unsupported"},
    {Verdict::Info, "info"},
    {Verdict::Skipped, "skipped"},
}};

}  // namespace

std::string_view verdict_name(Verdict verdict) noexcept {
    for (const auto& [value, name] : kNames)
        if (value == verdict) return name;
    return "?";
}

// The match is exact and case-sensitive: "Fail" gives nullopt, and so does the "?" of
// verdict_name.
std::optional<Verdict> parse_verdict(std::string_view name) noexcept {
    for (const auto& [value, known] : kNames)
        if (known == name) return value;
    return std::nullopt;
}

}  // namespace kxcli::conform
