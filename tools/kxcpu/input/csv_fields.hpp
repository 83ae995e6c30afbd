// The fields of one CSV line, RFC 4180 quotes removed ("a ""b""" is a "b").
#ifndef KXCPU_CLI_CSV_FIELDS_HPP
#define KXCPU_CLI_CSV_FIELDS_HPP

#include <string>
#include <string_view>
#include <vector>

namespace kxcli {

// Into fields (cleared first, its strings' capacity kept).
void split_csv_fields(std::string_view line, std::vector<std::string>& fields);

inline std::vector<std::string> csv_fields(std::string_view line) {
    std::vector<std::string> fields;
    split_csv_fields(line, fields);
    return fields;
}

}  // namespace kxcli

#endif  // KXCPU_CLI_CSV_FIELDS_HPP
