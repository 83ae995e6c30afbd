// What every group of checks works from, made the same way in kxcpu conform
// and in each probe it starts: the library, the CPU type and device items for
// Open, the device points those items give, and the corpus.
#ifndef KXCPU_CONFORM_SETTINGS_HPP
#define KXCPU_CONFORM_SETTINGS_HPP

#include <cstdint>
#include <map>
#include <string>

#include "conform/corpus.hpp"
#include "conform/generator_api.hpp"
#include "options.hpp"
#include "setup/parameter_block.hpp"

namespace kxcli::conform {

class ConformSettings {
public:
    // Throws SetupError when the parameter block or the corpus cannot be read.
    explicit ConformSettings(const CommandOptions& options);
    ConformSettings(const ConformSettings&) = delete;
    ConformSettings& operator=(const ConformSettings&) = delete;

    const std::string& library() const noexcept { return library_; }
    // The device items the plug-in's item walk selects from the block, as
    // DeviceCheckTableMake2 hands them to Open.
    const OpenItems& open_items() const noexcept { return open_items_; }
    // Device code to point count (KX_CG_POINTS_NO_RANGE: none) from the
    // device points items (0x3400) among them, a later entry replacing an
    // earlier one.
    const std::map<std::uint8_t, std::uint32_t>& device_points() const noexcept { return device_points_; }
    const Corpus& corpus() const noexcept { return corpus_; }

private:
    std::string library_;
    ParameterBlock block_;
    OpenItems open_items_;
    std::map<std::uint8_t, std::uint32_t> device_points_;
    Corpus corpus_;
};

// "Open(CPU type 0x201, 1 device item)": the call that opens an object.
std::string open_input(const ConformSettings& settings);

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_SETTINGS_HPP
