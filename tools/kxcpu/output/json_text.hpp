// JSON strings as kxcpu writes them: quotes, backslashes and controls
// escaped, text beyond ASCII as UTF-8 with U+FFFD for what is ill-formed.
// Written here rather than by nlohmann json, whose values are left broken
// when an allocation fails inside them.
#ifndef KXCPU_CLI_JSON_TEXT_HPP
#define KXCPU_CLI_JSON_TEXT_HPP

#include <string>
#include <string_view>

namespace kxcli {

void append_json_string(std::string& out, std::string_view text);

}  // namespace kxcli

#endif  // KXCPU_CLI_JSON_TEXT_HPP
