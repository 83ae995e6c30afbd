/*
 * Wraps each export in a function that builds the host's arguments, makes the call and returns the
 * outputs by value. Outputs are preset before the call, so a test can tell an untouched one from a
 * written one. Two constant tables map a route or check to its name, its export and its twin
 * without range check, and the wrappers and name functions look their rows up there. Wrappers that
 * lend the host's own text or record also expect it unchanged afterwards.
 */
#include "host_calls.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "kxplatform.hpp"

namespace kx::end_to_end::test {

// Fills every byte with 0xEE, so a write to any part of the record shows up when it is compared
// with a fresh preset.
EDevCode unwritten_edev() {
    EDevCode r;
    std::memset(&r, 0xEE, sizeof r);
    return r;
}

DevCode unwritten_dev() {
    DevCode r;
    std::memset(&r, 0xEE, sizeof r);
    return r;
}

namespace {

struct RouteRequest {
    Route route;
    const char* name;
    bool ex;  // through DeviceConvertEX
    std::uint32_t kind;
    // A route without range check names itself here, so callers can compare twin and route to see
    // whether there is a second call to make.
    Route unchecked_twin;
};

constexpr RouteRequest kRouteRequests[] = {
    {kConvert, "DeviceConvert kind 0", false, KXCPU_KIND_CONVERT, kNoRangeCheck},
    {kDetail, "DeviceConvert kind 1", false, KXCPU_KIND_DETAIL, kDetailNoRangeCheck},
    {kNoRangeCheck, "DeviceConvert kind 10", false, KXCPU_KIND_NO_RANGE_CHECK, kNoRangeCheck},
    {kDetailNoRangeCheck, "DeviceConvert kind 11", false, KXCPU_KIND_DETAIL_NO_RANGE_CHECK,
     kDetailNoRangeCheck},
    {kConvertEX, "DeviceConvertEX kind 0", true, KXCPU_KIND_CONVERT, kNoRangeCheckEX},
    {kNoRangeCheckEX, "DeviceConvertEX kind 10", true, KXCPU_KIND_NO_RANGE_CHECK,
     kNoRangeCheckEX},
};

// Matches one exact flag, not a mask: a combination such as kConvert | kDetail equals no row and
// falls through to the first.
const RouteRequest& request_of(Route route) {
    for (const RouteRequest& r : kRouteRequests)
        if (r.route == route) return r;
    return kRouteRequests[0];
}

std::uint32_t device_convert(void* cpu, bool ex, std::uint32_t kind, uintptr_t* words) {
    DeviceConvertRequest request{kind, words};
    return ex ? DeviceConvertEX(cpu, &request) : DeviceConvert(cpu, &request);
}

using CheckFn = std::uint32_t (*)(void*, DeviceCheckConvertRequest*);

struct CheckEntry {
    Check check;
    const char* name;
    CheckFn export_fn;
    Check unchecked_twin;
};

constexpr CheckEntry kCheckEntries[] = {
    {kCheck, "DeviceCheckConvert", DeviceCheckConvert, kCheckNoRangeCheck},
    {kCheckEX, "DeviceCheckConvertEX", DeviceCheckConvertEX, kCheckNoRangeCheckEX},
    {kCheckNoRangeCheck, "DeviceCheckConvertNoRangeCheck", DeviceCheckConvertNoRangeCheck,
     kCheckNoRangeCheck},
    {kCheckNoRangeCheckEX, "DeviceCheckConvertNoRangeCheckEX", DeviceCheckConvertNoRangeCheckEX,
     kCheckNoRangeCheckEX},
};

const CheckEntry& entry_of(Check check) {
    for (const CheckEntry& e : kCheckEntries)
        if (e.check == check) return e;
    return kCheckEntries[0];
}

}  // namespace

const char* name_of(Route route) { return request_of(route).name; }
bool is_detail(Route route) { return (route & kDetailRoutes) != 0; }
Route unchecked_twin(Route route) { return request_of(route).unchecked_twin; }

Conversion convert(void* cpu, Route route, std::u16string_view text, std::int32_t points) {
    const RouteRequest& r = request_of(route);
    const WString host = WString::from_utf16(text);
    kx_wstr word = host.get();
    Conversion c;
    c.points = points;
    // The order of the slots is the argument layout of the call. Slots 1 to 5 hold addresses of
    // locals, so word and c must stay alive until device_convert returns.
    uintptr_t words[KXCPU_ARGUMENT_WORDS] = {
        0xDEAD, reinterpret_cast<uintptr_t>(&word), reinterpret_cast<uintptr_t>(&c.record),
        reinterpret_cast<uintptr_t>(&c.points), reinterpret_cast<uintptr_t>(&c.access_size),
        reinterpret_cast<uintptr_t>(&c.address_word)};
    c.result = device_convert(cpu, r.ex, r.kind, words);
    // The export received the address of word and could have stored another string there.
    EXPECT_EQ(word, host.get()) << name_of(route) << " never replaces the host's text";
    return c;
}

EDevCode as_written(Route route, const EDevCode& record) {
    if (is_detail(route)) return record;
    EDevCode written = unwritten_edev();
    // Only sizeof(DevCode) bytes are laid over the preset: bytes 0 to 9 come from record and bytes
    // 10 to 15 stay 0xEE.
    std::memcpy(&written, &record, sizeof(DevCode));
    return written;
}

const char* name_of(Check check) { return entry_of(check).name; }
Check unchecked_twin(Check check) { return entry_of(check).unchecked_twin; }

CheckOutcome check_convert(void* cpu, Check check, std::u16string_view text,
                           std::uint32_t detail_flag, std::uint32_t point_count) {
    HostRequest request(text, detail_flag, point_count);
    // Saved before the call, because the export gets the whole request and could change its Text
    // field.
    const kx_wstr host_text = request.get()->Text;
    CheckOutcome outcome;
    outcome.result = entry_of(check).export_fn(cpu, request.get());
    const DeviceCheckConvertRequest& r = *request.get();
    EXPECT_EQ(r.Text, host_text) << name_of(check) << " never replaces the host's text";
    EXPECT_EQ(r.DetailFlag, detail_flag);
    // Copied into a string of its own, since request is destroyed when this function returns.
    outcome.result_text = units_of(r.ResultText);
    outcome.point_count = r.PointCount;
    outcome.address_word = r.AddressWord;
    outcome.access_size = r.AccessSize;
    outcome.radix = r.Radix;
    return outcome;
}

SizeCheck size_check_convert(void* cpu, std::u16string_view text) {
    const WString host = WString::from_utf16(text);
    const kx_wstr word = host.get();
    SizeCheck s;
    s.result = DeviceSizeCheckConvert(cpu, &word, &s.record);
    return s;
}

TextBack text_of(void* cpu, const EDevCode& record) {
    // Starts as a real string holding the marker text, so a call that writes nothing yields
    // kUnwrittenText.
    kx_wstr word = kx_wstr_from_utf16(kUnwrittenText.data(), kUnwrittenText.size());
    const EDevCode host_record = record;
    uintptr_t words[3] = {0, reinterpret_cast<uintptr_t>(&word),
                          reinterpret_cast<uintptr_t>(&host_record)};
    DeviceConvertRequest request{KXCPU_KIND_TEXT, words};
    TextBack back;
    back.result = DeviceConvert(cpu, &request);
    // Adopted only after the call, because the call may have put a different string into word.
    const WString text = WString::adopt(word);  // the string the call left
    back.text = text.view();
    EXPECT_EQ(host_record, record) << "the host's record is never written";
    return back;
}

Sequence sequence_of(void* cpu, const EDevCode& record) {
    std::uint32_t words[4];
    static_assert(sizeof words == sizeof record);
    // The export takes four separate word pointers and may write through them, so it works on a
    // copy and the caller's record stays as it was.
    std::memcpy(words, &record, sizeof words);
    Sequence s;
    s.result = DeviceSequenceConvert(cpu, 7, &words[0], &words[1], &words[2], &words[3], 8, 9);
    std::memcpy(&s.record, words, sizeof words);
    return s;
}

std::u16string_view host_view(std::u16string_view text) {
    // Without a NUL, find gives npos and substr returns the whole text.
    return text.substr(0, text.find(u'\0'));
}

std::u16string_view prefix_part(std::u16string_view text) {
    const auto tab = text.find(u'\t');
    // The + 1 keeps the TAB itself: with a TAB at index 2 the result is three units long.
    return tab == text.npos ? std::u16string_view{} : text.substr(0, tab + 1);
}

std::string printable(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        if (c == u'\t') {
            out += "\\t";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // An escape is six characters plus the terminating NUL, which fits in eight. Each
            // UTF-16 unit is escaped separately, so a surrogate pair gives two escapes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", unsigned{c});
            out += escape;
        }
    }
    return out;
}

}  // namespace kx::end_to_end::test
