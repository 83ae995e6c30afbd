// The groups of checks that run in probe processes, as data: each has its
// rows, its cases and what one case does. kxcpu conform declares the rows of
// every group and starts one probe per group; a probe runs the cases of one.
#ifndef KXCPU_CONFORM_GROUPS_HPP
#define KXCPU_CONFORM_GROUPS_HPP

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conform/probe.hpp"
#include "conform/settings.hpp"

namespace kxcli::conform {

struct ProbeGroup {
    std::string_view name;                                   // --probe NAME
    std::vector<std::string> (*checks)();                    // its rows, in order
    std::size_t (*case_count)(const ConformSettings& settings);
    void (*run_case)(Probe& probe, std::size_t case_index); // observations of one case
};

// Loading the library and its entry points: first, since no other group runs
// on a library that does not load.
ProbeGroup exports_group();
ProbeGroup lifecycle_group();
ProbeGroup text_group();
ProbeGroup kind_group();
ProbeGroup range_group();
ProbeGroup nop_group();
// Hostile inputs: one group per kind of input.
std::vector<ProbeGroup> robustness_groups();
ProbeGroup speed_group();

// In the order of the report.
std::span<const ProbeGroup> probe_groups();
const ProbeGroup* find_probe_group(std::string_view name);

// Shared by the groups: the check on what every output holds.
inline constexpr std::string_view kOutputBounds = "outputs.bounds";

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_GROUPS_HPP
