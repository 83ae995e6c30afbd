#include "commands/conversions.hpp"

#include <cstring>
#include <new>

#include "exit_status.hpp"
#include "kxplatform.hpp"
#include "input/record_hex.hpp"
#include "input/record_lines.hpp"
#include "text/wide_text.hpp"

namespace kxcli {
namespace {

constexpr std::string_view kSizeRecord =
    "success, but the record is one of size's: DeviceSizeCheckConvert writes no device number, so this text is "
    "not the designation's (convert's records give it back)";
constexpr std::string_view kDetailWithEx =
    "--detail cannot be combined with --ex: the EX operations have no detail conversion";

// What each output holds before the call, so that one the plug-in did not
// write can be told from one it did: no device code is 0xC3, and neither an
// access size nor a radix nor RadixConvert's number (never negative) is
// 0xC3C3C3C3. The strings start as NULL, as the interface asks of a host.
constexpr std::uint8_t kMarkerByte = 0xC3;
constexpr std::uint32_t kMarker = 0xC3C3C3C3u;
constexpr EDevCode kMarkerRecord = {kMarkerByte, kMarkerByte, kMarker, kMarker, 0xC3C3, 0xC3C3, kMarkerByte, kMarkerByte};

// The record the call left, when it wrote any of its first Size bytes.
template <std::uint8_t Size>
void take_record(Row& row, const EDevCode& record) noexcept {
    if (std::memcmp(&record, &kMarkerRecord, Size) == 0) return;
    row.record = record;
    row.record_size = Size;
}

void take_access(Row& row, std::uint32_t access_size, std::uint32_t address_word) noexcept {
    row.has_access_size = access_size != kMarker;
    row.access_size = access_size;
    row.has_address_word = address_word != kMarker;
    row.address_word = address_word;
}

// A string output: NULL, the empty string, after a success was written as
// such; after a failure it was not written.
void take_text(Row& row, kx_wstr text) {
    row.has_text = text != nullptr || row.result == KXCPU_OK;
    if (row.has_text) assign_utf8(row.text, text);
}

ResultContext context_of(BatchCommand command, const ConversionOptions& options) {
    return {.command = command,
            .boundary_rule = !options.ex && !options.detail,
            .range_checked = !options.no_range_check};
}

class Convert final : public Conversion {
public:
    Convert(const CpuSession& session, const ConversionOptions& options)
        : Conversion(context_of(BatchCommand::Convert, options)),
          session_(session),
          kind_(convert_kind(options)),
          points_(options.points) {}

    std::span<const ColumnSpec> columns() const override { return convert_columns(kind_.extended_record); }

    bool convert(std::string_view text, Row& row) override {
        kx_wstr designation_word = host_text(text);
        EDevCode record = kMarkerRecord;
        std::int32_t points = points_;
        std::uint32_t access_size = kMarker;
        std::uint32_t address_word = kMarker;
        std::uintptr_t arguments[KXCPU_ARGUMENT_WORDS] = {
            0,
            reinterpret_cast<std::uintptr_t>(&designation_word),
            reinterpret_cast<std::uintptr_t>(&record),
            reinterpret_cast<std::uintptr_t>(&points),
            reinterpret_cast<std::uintptr_t>(&access_size),
            reinterpret_cast<std::uintptr_t>(&address_word)};
        DeviceConvertRequest request{kind_.kind, arguments};
        const PluginApi& api = session_.api();
        row.result = kind_.ex ? api.DeviceConvertEX(session_.cpu(), &request)
                              : api.DeviceConvert(session_.cpu(), &request);
        row.has_points = true;
        row.points = points;
        if (kind_.extended_record)
            take_record<sizeof(EDevCode)>(row, record);
        else
            take_record<sizeof(DevCode)>(row, record);
        row.has_device_number = row.record_size != 0;
        take_access(row, access_size, address_word);
        explain(row);
        return true;
    }

private:
    const CpuSession& session_;
    ConvertKind kind_;
    std::int32_t points_;
};

class Check final : public Conversion {
public:
    Check(const CpuSession& session, const ConversionOptions& options)
        : Conversion(context_of(BatchCommand::Check, options)),
          session_(session),
          detail_(options.detail),
          points_(options.points) {
        const PluginApi& api = session.api();
        if (options.ex && options.detail) throw UsageError(std::string(kDetailWithEx));
        if (options.ex)
            operation_ = options.no_range_check ? api.DeviceCheckConvertNoRangeCheckEX : api.DeviceCheckConvertEX;
        else
            operation_ = options.no_range_check ? api.DeviceCheckConvertNoRangeCheck : api.DeviceCheckConvert;
    }

    std::span<const ColumnSpec> columns() const override { return check_columns(); }

    bool convert(std::string_view text, Row& row) override {
        DeviceCheckConvertRequest request{host_text(text), static_cast<std::uint32_t>(points_),
                                          detail_ ? 1u : 0u, nullptr, kMarker, kMarker, kMarker};
        row.result = operation_(session_.cpu(), &request);
        const kx::WString result_text = kx::WString::adopt(request.ResultText);
        row.has_points = true;
        row.points = static_cast<std::int32_t>(request.PointCount);
        take_text(row, result_text.get());
        row.has_radix = request.Radix != kMarker;
        row.radix = request.Radix;
        take_access(row, request.AccessSize, request.AddressWord);
        explain(row);
        return true;
    }

private:
    const CpuSession& session_;
    bool detail_;
    std::int32_t points_;
    decltype(PluginApi::DeviceCheckConvert) operation_ = nullptr;
};

class Size final : public Conversion {
public:
    explicit Size(const CpuSession& session) : Conversion({.command = BatchCommand::Size}), session_(session) {}

    std::span<const ColumnSpec> columns() const override { return size_columns(); }

    bool convert(std::string_view text, Row& row) override {
        const kx_wstr designation_word = host_text(text);
        EDevCode record = kMarkerRecord;
        row.result = session_.api().DeviceSizeCheckConvert(session_.cpu(), &designation_word,
                                                           reinterpret_cast<DevCode*>(&record));
        take_record<sizeof(DevCode)>(row, record);
        // The operation returns a device number only for G qualified by U3E0
        // to U3FF at 10000 or more; elsewhere it writes 0 there.
        row.has_device_number = row.record_size != 0 && std::uint32_t{record.DeviceNumber} != 0;
        explain(row);
        return true;
    }

private:
    const CpuSession& session_;
};

class Text final : public Conversion {
public:
    explicit Text(const CpuSession& session) : Conversion({.command = BatchCommand::Text}), session_(session) {}

    std::span<const ColumnSpec> columns() const override { return text_columns(); }

    bool convert(std::string_view text, Row& row) override {
        const RecordLines::Found found = lines_.find(text);
        if (found.kind == RecordLines::Found::Kind::CsvHeader) return false;
        if (found.kind == RecordLines::Found::Kind::Problem) {
            row.problem = found.text;
            return true;
        }
        row.input = found.text;
        EDevCode record{};
        if (!parse_record_hex(found.text, record)) {
            row.problem = "not a record: give 20 (DevCode) or 32 (EDevCode) hex digits";
            return true;
        }
        kx_wstr received = nullptr;
        std::uintptr_t arguments[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<std::uintptr_t>(&received),
                                                          reinterpret_cast<std::uintptr_t>(&record)};
        DeviceConvertRequest request{KXCPU_KIND_TEXT, arguments};
        row.result = session_.api().DeviceConvert(session_.cpu(), &request);
        const kx::WString owned = kx::WString::adopt(received);
        take_text(row, owned.get());
        explain(row);
        if (found.from_size && row.result == KXCPU_OK) row.meaning = kSizeRecord;
        return true;
    }

private:
    const CpuSession& session_;
    RecordLines lines_;
};

class Radix final : public Conversion {
public:
    Radix(const CpuSession& session, std::int32_t radix)
        : Conversion({.command = BatchCommand::Radix, .radix = radix}), session_(session), radix_(radix) {}

    std::span<const ColumnSpec> columns() const override { return radix_columns(); }

    bool convert(std::string_view text, Row& row) override {
        auto number = static_cast<std::int32_t>(kMarker);
        // RadixConvert takes the string by value and releases that reference.
        row.result = session_.api().RadixConvert(session_.cpu(), kx_wstr_copy(host_text(text)), radix_, &number);
        row.has_number = number != static_cast<std::int32_t>(kMarker);
        row.number = number;
        explain(row);
        return true;
    }

private:
    const CpuSession& session_;
    std::int32_t radix_;
};

}  // namespace

kx_wstr Conversion::host_text(std::string_view text) {
    // The lines are checked before: well-formed UTF-8 without NUL, at most
    // kMaxDesignationBytes. Nearly all are ASCII, which widens unit by unit.
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            units_[units++] = byte;
            ++i;
            continue;
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        std::uint32_t code = byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (code >= 0x10000) {
            code -= 0x10000;
            units_[units++] = static_cast<char16_t>(0xD800 + (code >> 10));
            units_[units++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            units_[units++] = static_cast<char16_t>(code);
        }
        i += length;
    }
    if (units == 0) return nullptr; // the empty string
    if (kx_wstr_overwrite(text_.get(), units_.data(), units) != 0) {
        // Made with room for the longest line, then written over.
        text_ = kx::WString::from_utf16({units_.data(), units_.size()});
        if (kx_wstr_overwrite(text_.get(), units_.data(), units) != 0) throw std::bad_alloc();
    }
    return text_.get();
}

ConvertKind convert_kind(const ConversionOptions& options) {
    if (options.ex && options.detail) throw UsageError(std::string(kDetailWithEx));
    if (options.ex) return {true, options.no_range_check ? KXCPU_KIND_NO_RANGE_CHECK : KXCPU_KIND_CONVERT, false};
    if (options.detail)
        return {false, options.no_range_check ? KXCPU_KIND_DETAIL_NO_RANGE_CHECK : KXCPU_KIND_DETAIL, true};
    return {false, options.no_range_check ? KXCPU_KIND_NO_RANGE_CHECK : KXCPU_KIND_CONVERT, false};
}

std::unique_ptr<Conversion> make_convert(const CpuSession& session, const ConversionOptions& options) {
    return std::make_unique<Convert>(session, options);
}
std::unique_ptr<Conversion> make_check(const CpuSession& session, const ConversionOptions& options) {
    return std::make_unique<Check>(session, options);
}
std::unique_ptr<Conversion> make_size(const CpuSession& session) { return std::make_unique<Size>(session); }
std::unique_ptr<Conversion> make_text(const CpuSession& session) { return std::make_unique<Text>(session); }
std::unique_ptr<Conversion> make_radix(const CpuSession& session, std::int32_t radix) {
    return std::make_unique<Radix>(session, radix);
}

}  // namespace kxcli
