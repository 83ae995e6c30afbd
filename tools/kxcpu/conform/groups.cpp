#include "conform/groups.hpp"

namespace kxcli::conform {

std::span<const ProbeGroup> probe_groups() {
    static const std::vector<ProbeGroup> groups = [] {
        // Speed right after the lifecycle: a slow library shows its figures
        // before the run's deadline stops it.
        std::vector<ProbeGroup> all = {exports_group(), lifecycle_group(), speed_group(), text_group(),
                                       kind_group(),    range_group(),     nop_group()};
        for (const ProbeGroup& group : robustness_groups()) all.push_back(group);
        return all;
    }();
    return groups;
}

const ProbeGroup* find_probe_group(std::string_view name) {
    for (const ProbeGroup& group : probe_groups())
        if (group.name == name) return &group;
    return nullptr;
}

}  // namespace kxcli::conform
