#include "input/record_lines.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

#include "input/csv_fields.hpp"

namespace kxcli {
namespace {

constexpr std::string_view kRecordKey = "record";
// In the rows of convert, not of size.
constexpr std::string_view kAccessSizeKey = "access_size";
constexpr std::string_view kNoRecord = "the row has no record: its conversion wrote none";
constexpr std::string_view kNoRecordKey = "a JSON line without a \"record\" key: give kxcpu's own output of convert or size";
constexpr std::string_view kNotJson = "not a record: a line that begins with { is read as JSON, and this is none";

}  // namespace

RecordLines::Found RecordLines::find(std::string_view line) {
    if (line.starts_with('{')) {
        const nlohmann::json row = nlohmann::json::parse(line, nullptr, false);
        if (!row.is_object()) return {Found::Kind::Problem, kNotJson};
        const auto record = row.find(kRecordKey);
        if (record == row.end()) return {Found::Kind::Problem, kNoRecordKey};
        if (!record->is_string()) return {Found::Kind::Problem, kNoRecord};
        record_ = record->get<std::string>();
        return {Found::Kind::Record, record_, !row.contains(kAccessSizeKey)};
    }
    if (line.starts_with("line,")) {
        const std::vector<std::string> keys = csv_fields(line);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != kRecordKey) continue;
            csv_record_column_ = i;
            csv_fields_ = keys.size();
            csv_from_size_ = std::find(keys.begin(), keys.end(), kAccessSizeKey) == keys.end();
            return {Found::Kind::CsvHeader, {}};
        }
    }
    if (csv_fields_ != 0 && line.find(',') != std::string_view::npos) {
        std::vector<std::string> fields = csv_fields(line);
        if (fields.size() == csv_fields_) {
            record_ = std::move(fields[csv_record_column_]);
            if (record_.empty()) return {Found::Kind::Problem, kNoRecord};
            return {Found::Kind::Record, record_, csv_from_size_};
        }
    }
    return {Found::Kind::Record, line};
}

}  // namespace kxcli
