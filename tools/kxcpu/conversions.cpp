#include "conversions.hpp"

#include <cstring>

#include "exit_status.hpp"
#include "kxplatform.hpp"
#include "record_hex.hpp"
#include "wide_text.hpp"

namespace kxcli {
namespace {

constexpr std::string_view kDetailWithEx =
    "--detail cannot be combined with --ex: the EX operations have no detail conversion";

class Convert final : public Conversion {
public:
    Convert(const CpuSession& session, const ConversionOptions& options)
        : session_(session), kind_(convert_kind(options)), points_(options.points) {}

    std::span<const ColumnSpec> columns() const override { return convert_columns(kind_.extended_record); }

    void convert(std::string_view text, Row& row) override {
        const kx::WString designation = wide(text);
        kx_wstr designation_word = designation.get();
        EDevCode record{};
        std::int32_t points = points_;
        std::uint32_t access_size = 0;
        std::uint32_t address_word = 0;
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
        if (row.result != KXCPU_OK) return;
        row.has_record = true;
        row.extended_record = kind_.extended_record;
        std::memcpy(&row.record, &record, kind_.extended_record ? sizeof(EDevCode) : sizeof(DevCode));
        row.has_access = true;
        row.access_size = access_size;
        row.address_word = address_word;
    }

private:
    const CpuSession& session_;
    ConvertKind kind_;
    std::int32_t points_;
};

class Check final : public Conversion {
public:
    Check(const CpuSession& session, const ConversionOptions& options)
        : session_(session), detail_(options.detail), points_(options.points) {
        const PluginApi& api = session.api();
        if (options.ex && options.detail) throw UsageError(std::string(kDetailWithEx));
        if (options.ex)
            operation_ = options.no_range_check ? api.DeviceCheckConvertNoRangeCheckEX : api.DeviceCheckConvertEX;
        else
            operation_ = options.no_range_check ? api.DeviceCheckConvertNoRangeCheck : api.DeviceCheckConvert;
    }

    std::span<const ColumnSpec> columns() const override { return check_columns(); }

    void convert(std::string_view text, Row& row) override {
        const kx::WString designation = wide(text);
        DeviceCheckConvertRequest request{designation.get(), static_cast<std::uint32_t>(points_),
                                          detail_ ? 1u : 0u, nullptr, 0, 0, 0};
        row.result = operation_(session_.cpu(), &request);
        const kx::WString result_text = kx::WString::adopt(request.ResultText);
        row.has_points = true;
        row.points = static_cast<std::int32_t>(request.PointCount);
        if (row.result != KXCPU_OK) return;
        row.has_text = true;
        assign_utf8(row.text, result_text.get());
        row.has_radix = true;
        row.radix = request.Radix;
        row.has_access = true;
        row.access_size = request.AccessSize;
        row.address_word = request.AddressWord;
    }

private:
    const CpuSession& session_;
    bool detail_;
    std::int32_t points_;
    decltype(PluginApi::DeviceCheckConvert) operation_ = nullptr;
};

class Size final : public Conversion {
public:
    explicit Size(const CpuSession& session) : session_(session) {}

    std::span<const ColumnSpec> columns() const override { return size_columns(); }

    void convert(std::string_view text, Row& row) override {
        const kx::WString designation = wide(text);
        const kx_wstr designation_word = designation.get();
        DevCode record{};
        row.result = session_.api().DeviceSizeCheckConvert(session_.cpu(), &designation_word, &record);
        if (row.result != KXCPU_OK) return;
        row.has_record = true;
        std::memcpy(&row.record, &record, sizeof record);
    }

private:
    const CpuSession& session_;
};

class Text final : public Conversion {
public:
    explicit Text(const CpuSession& session) : session_(session) {}

    std::span<const ColumnSpec> columns() const override { return text_columns(); }

    void convert(std::string_view text, Row& row) override {
        EDevCode record{};
        if (!parse_record_hex(text, record)) {
            row.problem = "not a record: give 20 (DevCode) or 32 (EDevCode) hex digits";
            return;
        }
        kx_wstr received = nullptr;
        std::uintptr_t arguments[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<std::uintptr_t>(&received),
                                                          reinterpret_cast<std::uintptr_t>(&record)};
        DeviceConvertRequest request{KXCPU_KIND_TEXT, arguments};
        row.result = session_.api().DeviceConvert(session_.cpu(), &request);
        const kx::WString owned = kx::WString::adopt(received);
        if (row.result != KXCPU_OK) return;
        row.has_text = true;
        assign_utf8(row.text, owned.get());
    }

private:
    const CpuSession& session_;
};

class Radix final : public Conversion {
public:
    Radix(const CpuSession& session, std::int32_t radix) : session_(session), radix_(radix) {}

    std::span<const ColumnSpec> columns() const override { return radix_columns(); }

    void convert(std::string_view text, Row& row) override {
        std::int32_t number = 0;
        // RadixConvert takes the string by value and releases it.
        kx::WString digits = wide(text);
        row.result = session_.api().RadixConvert(session_.cpu(), digits.release(), radix_, &number);
        if (row.result != KXCPU_OK) return;
        row.has_number = true;
        row.number = number;
    }

private:
    const CpuSession& session_;
    std::int32_t radix_;
};

}  // namespace

kx::WString Conversion::wide(std::string_view text) {
    scratch_.assign(text);
    return kx::WString::from_utf8(scratch_.c_str());
}

// Both entry points take the same two plain kinds, so ex must travel along with the number to tell
// them apart. With --ex --no-range-check the result is {true, KXCPU_KIND_NO_RANGE_CHECK, false}.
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
