// What each batch command does with one designation: the plug-in call and
// which of its outputs go into the row.
#ifndef KXCPU_CLI_CONVERSIONS_HPP
#define KXCPU_CLI_CONVERSIONS_HPP

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "output/columns.hpp"
#include "setup/cpu_session.hpp"
#include "kxplatform.hpp"
#include "input/line_reader.hpp"
#include "options.hpp"
#include "commands/result_meanings.hpp"

namespace kxcli {

class Conversion {
public:
    explicit Conversion(ResultContext context) : context_(context) {}
    virtual ~Conversion() = default;
    virtual std::span<const ColumnSpec> columns() const = 0;
    // text is well-formed UTF-8 without NUL, at most kMaxLineBytes. Fills the
    // row's result, outputs and meaning (or its problem, for text the command
    // cannot take). False when the line gives no row (the header of a CSV
    // table that `text` reads).
    virtual bool convert(std::string_view text, Row& row) = 0;
    // Whether the meanings may name the reference grammar (the default).
    void set_reference_grammar(bool reference) noexcept { context_.reference_grammar = reference; }

protected:
    // The host string of text, valid until the next call: the conversion's
    // one string, written over in place, so that a batch makes one
    // allocation, not one per line (a new one when the plug-in kept a
    // reference to it). Throws std::bad_alloc.
    kx_wstr host_text(std::string_view text);
    // row.meaning from its result, in the command's context.
    void explain(Row& row) const noexcept {
        row.meaning = row.result == KXCPU_OK ? kSuccessMeaning : explain_result(context_, row);
    }

private:
    ResultContext context_;
    std::array<char16_t, kMaxLineBytes> units_{};
    kx::WString text_;
};

// The request kind of a convert: DeviceConvert 0, 1, 10, 11 or
// DeviceConvertEX 0, 10. Throws UsageError for --ex with --detail.
struct ConvertKind {
    bool ex;
    std::uint32_t kind;
    bool extended_record; // the detail kinds fill all 16 bytes
};
ConvertKind convert_kind(const ConversionOptions& options);

std::unique_ptr<Conversion> make_convert(const CpuSession& session, const ConversionOptions& options);
// DeviceCheckConvert[NoRangeCheck][EX]. Throws UsageError for --ex with --detail.
std::unique_ptr<Conversion> make_check(const CpuSession& session, const ConversionOptions& options);
std::unique_ptr<Conversion> make_size(const CpuSession& session);
std::unique_ptr<Conversion> make_text(const CpuSession& session);
std::unique_ptr<Conversion> make_radix(const CpuSession& session, std::int32_t radix);

}  // namespace kxcli

#endif  // KXCPU_CLI_CONVERSIONS_HPP
