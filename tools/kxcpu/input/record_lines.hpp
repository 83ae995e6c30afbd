// What `kxcpu text` takes from a line: a record in hex, or a row of kxcpu's
// own JSON Lines or CSV output (of convert or size), whose record column it
// takes, so that `kxcpu convert --json ... | kxcpu text -` gives the texts back.
#ifndef KXCPU_CLI_RECORD_LINES_HPP
#define KXCPU_CLI_RECORD_LINES_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace kxcli {

class RecordLines {
public:
    struct Found {
        enum class Kind { Record, CsvHeader, Problem };
        Kind kind;
        std::string_view text; // the record's hex, valid until the next call; or why there is none (fixed)
        // A record of size's output: DeviceSizeCheckConvert writes no device
        // number, so its text is not the designation's.
        bool from_size = false;
    };

    // A line starting with '{' is a JSON object; a line of CSV keys with a
    // "record" key starts a CSV table, whose rows of as many fields follow;
    // anything else is a record in hex.
    Found find(std::string_view line);

private:
    std::size_t csv_record_column_ = 0;
    std::size_t csv_fields_ = 0; // of the table's header; 0 before one
    bool csv_from_size_ = false; // the table is size's: it has no access_size column
    std::string record_;
};

}  // namespace kxcli

#endif  // KXCPU_CLI_RECORD_LINES_HPP
