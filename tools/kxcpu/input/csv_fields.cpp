#include "input/csv_fields.hpp"

namespace kxcli {

void split_csv_fields(std::string_view line, std::vector<std::string>& fields) {
    std::size_t count = 1;
    if (fields.empty()) fields.emplace_back();
    fields[0].clear();
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        std::string& field = fields[count - 1];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            if (fields.size() == count) fields.emplace_back();
            fields[count++].clear();
        } else {
            field += c;
        }
    }
    fields.resize(count);
}

}  // namespace kxcli
