// The parameter block handed to DeviceCheckTableMake2: a 32-bit count N of
// 16-bit words, then N words of parameter items.
#ifndef KXCPU_CLI_PARAMETER_BLOCK_HPP
#define KXCPU_CLI_PARAMETER_BLOCK_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kxcli {

class ParameterBlock {
public:
    // No block: the plug-in builds an empty table and the generator keeps
    // its default device ranges.
    ParameterBlock() = default;

    // The largest parameter block file read.
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

    // A binary block from a file. Throws SetupError when the file cannot be
    // read, holds more than kMaxFileBytes or fewer words than its count
    // declares.
    static ParameterBlock from_file(const std::string& path);

    // One device points item (identifier 0x3400) from its text form: a list
    // of DEVICE=POINTS separated by commas or blanks, DEVICE a name of the
    // device name table or a device code (0x20), POINTS a decimal or 0x
    // number or "none" (no range). Throws SetupError on a bad entry.
    static ParameterBlock from_device_points(std::string_view text);

    // Null when there is no block.
    const void* data() const noexcept { return words_.empty() ? nullptr : words_.data(); }
    std::size_t size_bytes() const noexcept { return bytes_; }

private:
    std::vector<std::uint16_t> words_;
    std::size_t bytes_ = 0;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_PARAMETER_BLOCK_HPP
