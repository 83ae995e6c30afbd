// A file read whole into memory, up to a limit: a file named on the command
// line may be a device, such as /dev/zero, that never ends.
#ifndef KXCPU_CLI_FILE_CONTENTS_HPP
#define KXCPU_CLI_FILE_CONTENTS_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kxcli {

// The bytes of the file at path (UTF-8). Throws SetupError, naming the file
// as `what` ("the parameter block file"), when it cannot be opened or read or
// holds more than limit bytes.
std::vector<std::uint8_t> read_file_contents(const std::string& path, std::size_t limit, std::string_view what);

}  // namespace kxcli

#endif  // KXCPU_CLI_FILE_CONTENTS_HPP
