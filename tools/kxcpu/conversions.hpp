// What each batch command does with one designation: the plug-in call and
// which of its outputs go into the row.
#ifndef KXCPU_CLI_CONVERSIONS_HPP
#define KXCPU_CLI_CONVERSIONS_HPP

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "columns.hpp"
#include "cpu_session.hpp"
#include "kxplatform.hpp"
#include "options.hpp"

namespace kxcli {

class Conversion {
public:
    virtual ~Conversion() = default;
    virtual std::span<const ColumnSpec> columns() const = 0;
    // text is well-formed UTF-8 without NUL. Fills the row's result and
    // outputs (or its problem, for text the command cannot take).
    virtual void convert(std::string_view text, Row& row) = 0;

protected:
    // A host string of text, through one reused buffer; nothing, with the
    // row's problem set, when there is no memory for it.
    std::optional<kx::WString> wide(std::string_view text, Row& row);

private:
    std::string scratch_;
};

// The request kind of a convert: DeviceConvert 0, 1, 10, 11 or
// DeviceConvertEX 0, 10. Throws SetupError for --ex with --detail.
struct ConvertKind {
    bool ex;
    std::uint32_t kind;
    bool extended_record; // the detail kinds fill all 16 bytes
};
ConvertKind convert_kind(const ConversionOptions& options);

std::unique_ptr<Conversion> make_convert(const CpuSession& session, const ConversionOptions& options);
// DeviceCheckConvert[NoRangeCheck][EX]. Throws SetupError for --ex with --detail.
std::unique_ptr<Conversion> make_check(const CpuSession& session, const ConversionOptions& options);
std::unique_ptr<Conversion> make_size(const CpuSession& session);
std::unique_ptr<Conversion> make_text(const CpuSession& session);
std::unique_ptr<Conversion> make_radix(const CpuSession& session, std::int32_t radix);

}  // namespace kxcli

#endif  // KXCPU_CLI_CONVERSIONS_HPP
