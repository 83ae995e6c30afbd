// The check-converts: the canonical type text, address word, access size and
// radix of one device text. One sequence of steps serves all four; what
// differs between them is a row of kCheckVariants.
//
// The request's outputs are written as the steps produce them and never
// rolled back; ResultText only on success.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "kxcpu_plc_va.h"
#include "kxdevcode.h"
#include "series/canonical_type_text.hpp"
#include "series/communication_cpu_va.hpp"
#include "series/extended_conversion.hpp"
#include "series/generator_failure.hpp"
#include "series/text_preprocessing.hpp"

using kx::series::CheckConversion;
using kx::series::ExtendedConversion;

namespace {

using namespace kx::series;

// Where the marker ("#" before the name) is read from.
enum class MarkerSource {
    None,           // no record: the marker stays off
    CompactRecord,  // ExtDeviceCode 0xD8 or 0xDA, the marks of an applied prefix
    PrefixFlag,     // Flags has KX_EDEV_FLAG_PREFIX
};

// What a check-convert does for one kind of DetailFlag (0, or any other).
struct CheckForm {
    std::optional<ExtendedConversion> conversion;  // none: device code 0, nothing written
    MarkerSource marker;
    bool bit_device_on_word_boundary;  // access size 1 needs an address word that is a multiple of 16
    bool first_character_codes;        // some device codes answer with the first character of Text
};

struct CheckVariant {
    CheckForm kind_form;    // DetailFlag 0
    CheckForm detail_form;  // any other DetailFlag
};

constexpr CheckForm kNoConversion{std::nullopt, MarkerSource::None, false, false};

// One row per CheckConversion, in the enum's order.
constexpr std::array<CheckVariant, 4> kCheckVariants = {{
    // DeviceCheckConvert
    {{ExtendedConversion::Kind, MarkerSource::CompactRecord, true, true},
     {ExtendedConversion::Detail, MarkerSource::PrefixFlag, false, false}},
    // DeviceCheckConvertEX
    {{ExtendedConversion::KindEX, MarkerSource::CompactRecord, false, true}, kNoConversion},
    // DeviceCheckConvertNoRangeCheck
    {{ExtendedConversion::KindNoRangeCheck, MarkerSource::CompactRecord, true, true},
     {ExtendedConversion::DetailNoRangeCheck, MarkerSource::PrefixFlag, false, false}},
    // DeviceCheckConvertNoRangeCheckEX
    {{ExtendedConversion::KindNoRangeCheckEX, MarkerSource::CompactRecord, false, true},
     kNoConversion},
}};

// The form for DetailFlag 0 (detail false) or any other value.
constexpr const CheckForm& form_of(CheckConversion conversion, bool detail) noexcept {
    const CheckVariant& variant = kCheckVariants[static_cast<std::size_t>(conversion)];
    return detail ? variant.detail_form : variant.kind_form;
}

bool marker_of(MarkerSource source, const EDevCode& record) noexcept {
    switch (source) {
    case MarkerSource::CompactRecord:
        return record.ExtDeviceCode == KX_EXT_PREFIXED || record.ExtDeviceCode == KX_EXT_PREFIXED_D3;
    case MarkerSource::PrefixFlag:
        return (record.Flags & KX_EDEV_FLAG_PREFIX) != 0;
    case MarkerSource::None:
        break;
    }
    return false;
}

// The radix that the generator's detail value stands for; 0 for none.
std::uint32_t radix_of_detail(std::int16_t detail) noexcept {
    if (detail >= 2 && detail <= 5) return 10;
    if (detail == 6) return 16;
    return 0;
}

// The device codes whose ResultText is the first character of the text.
bool answers_with_first_character(std::uint8_t device_code) noexcept {
    switch (device_code) {
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA6:
    case 0xA7:
        return true;
    default:
        return false;
    }
}

// The steps of one check-convert for one form: each operation gets a copy
// for each kind of DetailFlag, with the form's choices known.
template <CheckConversion conversion, bool detail>
std::uint32_t check_convert(KXCommunicationCPUVA& cpu, DeviceCheckConvertRequest& request,
                            const DeviceText& text, GeneratorText& placed) noexcept {
    constexpr const CheckForm& form = form_of(conversion, detail);

    // Convert the split text; a conversion that splits a second number
    // prefix off it marks the record.
    EDevCode record{};
    if constexpr (form.conversion.has_value()) {
        const std::uint32_t converted = convert_extended<*form.conversion>(
            cpu, text.rest_text(placed), placed, &record, reinterpret_cast<std::int32_t*>(&request.PointCount),
            &request.AccessSize, &request.AddressWord);
        if (converted != KXCPU_OK) return converted;
    }
    const std::uint8_t device_code = record.DeviceCode;
    const bool marker = marker_of(form.marker, record);

    // Kind check and radix: only the device code goes to the generator.
    EDevCode query{};
    query.DeviceCode = device_code;
    kx::bridge::Output<std::int16_t> kind;  // not looked at
    kx::bridge::Output<std::int16_t> detail_value;
    if (const std::uint32_t answer = cpu.GeneratorBridge->CheckEDeviceKindDetail(&query, kind, detail_value);
        answer != KXCPU_OK) {
        return generator_failure(answer, KXCPU_BAD_DEVICE);
    }
    const std::uint32_t radix = radix_of_detail(detail_value.value);
    if (radix == 0) return KXCPU_BAD_DEVICE;
    request.Radix = radix;

    // Kept as the operation is defined, though it cannot fire: the kind
    // conversions that run with this rule give access size 1 only for a
    // DeviceNumber that is a multiple of 16, and every address word keeps
    // DeviceNumber's low four bits. No test reaches it; dropping it would
    // change nothing a host sees.
    if (form.bit_device_on_word_boundary && request.AccessSize == 1 &&
        (request.AddressWord & 0xFu) != 0) {
        return KXCPU_BAD_NUMBER;
    }

    const bool assigned =
        form.first_character_codes && answers_with_first_character(device_code)
            ? assign_first_character(&request.ResultText, text.whole())
            : assign_canonical_type_text(&request.ResultText,
                                         {text.prefix(), qualifier_of(text.rest(), text.rest_backslash()),
                                          marker, device_code});
    return assigned ? KXCPU_OK : KXCPU_NO_MEMORY;
}

// An operation of the table: the request's Text read once, then the form
// its DetailFlag picks. Flattened, as the extended conversions are.
template <CheckConversion conversion>
[[gnu::flatten]] std::uint32_t check_request(KXCommunicationCPUVA& cpu,
                                             DeviceCheckConvertRequest* request) noexcept {
    if (request == nullptr) return KXCPU_BAD_DEVICE;
    GeneratorText placed;
    const std::optional<DeviceText> designation = read_device_text(request->Text, placed);
    if (!designation) return KXCPU_BAD_DEVICE;
    if (request->DetailFlag == 0) return check_convert<conversion, false>(cpu, *request, *designation, placed);
    return check_convert<conversion, true>(cpu, *request, *designation, placed);
}

}  // namespace

std::uint32_t KXCommunicationCPUVA::DeviceCheckConvert(DeviceCheckConvertRequest* request) noexcept {
    return check_request<CheckConversion::Check>(*this, request);
}

std::uint32_t KXCommunicationCPUVA::DeviceCheckConvertEX(DeviceCheckConvertRequest* request) noexcept {
    return check_request<CheckConversion::CheckEX>(*this, request);
}

std::uint32_t KXCommunicationCPUVA::DeviceCheckConvertNoRangeCheck(
    DeviceCheckConvertRequest* request) noexcept {
    return check_request<CheckConversion::CheckNoRangeCheck>(*this, request);
}

std::uint32_t KXCommunicationCPUVA::DeviceCheckConvertNoRangeCheckEX(
    DeviceCheckConvertRequest* request) noexcept {
    return check_request<CheckConversion::CheckNoRangeCheckEX>(*this, request);
}
