#include "conform/calls.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

namespace kxcli::conform {
namespace {

// Nonzero, so that even stray zero bytes written past an output change the guard.
constexpr unsigned char kGuardByte = 0xA5;
constexpr std::size_t kGuardBytes = 16;

// The bytes of one output, then a guard area, on the heap: a write past the
// output shows in the guard, and a sanitizer sees it too.
class Guarded {
public:
    explicit Guarded(std::size_t bytes) : size_(bytes), bytes_(new unsigned char[bytes + kGuardBytes]) {
        // The fill covers output and guard together; the next line then zeroes just the output.
        // For a 10-byte record, bytes 0 to 9 end up 0 and bytes 10 to 25 hold the guard value.
        std::fill_n(bytes_.get(), size_ + kGuardBytes, kGuardByte);
        std::memset(bytes_.get(), 0, size_);
    }
    unsigned char* data() noexcept { return bytes_.get(); }
    bool overran() const noexcept {
        return std::any_of(bytes_.get() + size_, bytes_.get() + size_ + kGuardBytes,
                           [](unsigned char b) { return b != kGuardByte; });
    }

private:
    std::size_t size_;
    std::unique_ptr<unsigned char[]> bytes_;
};

// One output of type T, guarded.
template <class T>
class Output {
public:
    // An array from new unsigned char[] is aligned for any ordinary object that fits in it, so the
    // library can write through this pointer as a T.
    T* get() noexcept { return reinterpret_cast<T*>(guard_.data()); }
    T value() noexcept {
        T out;
        std::memcpy(&out, guard_.data(), sizeof(T));
        return out;
    }
    bool overran() const noexcept { return guard_.overran(); }

private:
    Guarded guard_{sizeof(T)};
};

// The plug-in's text buffer: 100 units, zero-filled, the text from the first.
std::unique_ptr<char16_t[]> text_buffer(std::u16string_view text) {
    std::unique_ptr<char16_t[]> buffer(new char16_t[KX_GEN_TEXT_UNITS]());
    // Copies at most 99 units, so the last one stays zero and the text is terminated. A text of
    // 120 units would be cut to 99 without notice.
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), KX_GEN_TEXT_UNITS - 1), buffer.get());
    return buffer;
}

}  // namespace

std::string_view output_of(Entry entry) noexcept {
    switch (entry) {
    case Entry::ChangeTextToDevcode: return "the 10 bytes of its DevCode";
    case Entry::ChangeTextToEdevcode: return "the 16 bytes of its EDevCode";
    case Entry::ChangeEdevToTextcode: return "the 128 units of its text buffer";
    case Entry::CheckEDeviceKind: return "its 16-bit kind";
    case Entry::CheckEDeviceKindDetail: return "its 16-bit kind or detail value";
    case Entry::CheckEDeviceRange: return "its 16-bit range flag";
    case Entry::ReadEDeviceRange: return "its 64-bit bound or extension";
    case Entry::CheckDeviceKind: return "its 32-bit flag";
    default: return "its output";
    }
}

bool same_record(const EDevCode& a, const EDevCode& b) noexcept { return std::memcmp(&a, &b, sizeof a) == 0; }

// The size must be that of b, the shorter record: sizeof a would read past its end.
bool same_record(const EDevCode& a, const DevCode& b) noexcept { return std::memcmp(&a, &b, sizeof b) == 0; }

EDevAnswer text_to_edevcode(const GeneratorApi& api, kx_gen g, std::u16string_view text) {
    const auto buffer = text_buffer(text);
    Output<EDevCode> record;
    announce(Entry::ChangeTextToEdevcode);
    const std::uint32_t result = api.ChangeTextToEdevcode(g, buffer.get(), KX_GEN_OPTION_EDEVCODE, record.get());
    return {result, record.value(), record.overran()};
}

DevAnswer text_to_devcode(const GeneratorApi& api, kx_gen g, std::u16string_view text) {
    const auto buffer = text_buffer(text);
    Output<DevCode> record;
    announce(Entry::ChangeTextToDevcode);
    const std::uint32_t result = api.ChangeTextToDevcode(g, buffer.get(), KX_GEN_OPTION_DEVCODE, record.get());
    return {result, record.value(), record.overran()};
}

TextAnswer edev_to_text(const GeneratorApi& api, kx_gen g, const EDevCode& record) {
    Guarded text(KX_GEN_REVERSE_TEXT_UNITS * sizeof(char16_t));
    auto* units = reinterpret_cast<char16_t*>(text.data());
    TextAnswer answer;
    announce(Entry::ChangeEdevToTextcode);
    answer.result = api.ChangeEdevToTextcode(g, &record, KX_GEN_OPTION_DEVCODE, units);
    char16_t* end = std::find(units, units + KX_GEN_REVERSE_TEXT_UNITS, u'\0');
    answer.terminated = end != units + KX_GEN_REVERSE_TEXT_UNITS;
    answer.text.assign(units, end);
    answer.overran = text.overran();
    return answer;
}

KindAnswer device_kind(const GeneratorApi& api, kx_gen g, const EDevCode& record) {
    Output<std::int16_t> kind;
    announce(Entry::CheckEDeviceKind);
    const std::uint32_t result = api.CheckEDeviceKind(g, &record, kind.get());
    return {result, kind.value(), 0, kind.overran()};
}

KindAnswer device_kind_detail(const GeneratorApi& api, kx_gen g, const EDevCode& record) {
    Output<std::int16_t> kind;
    Output<std::int16_t> detail;
    announce(Entry::CheckEDeviceKindDetail);
    const std::uint32_t result = api.CheckEDeviceKindDetail(g, &record, kind.get(), detail.get());
    return {result, kind.value(), detail.value(), kind.overran() || detail.overran()};
}

FlagAnswer device_range_flag(const GeneratorApi& api, kx_gen g, const EDevCode& record) {
    Output<std::uint16_t> flag;
    announce(Entry::CheckEDeviceRange);
    const std::uint32_t result = api.CheckEDeviceRange(g, &record, flag.get());
    return {result, flag.value(), flag.overran()};
}

RangeAnswer device_range(const GeneratorApi& api, kx_gen g, const EDevCode& record) {
    Output<std::int64_t> bound;
    Output<std::int64_t> extension;
    announce(Entry::ReadEDeviceRange);
    const std::uint32_t result = api.ReadEDeviceRange(g, &record, bound.get(), extension.get());
    return {result, bound.value(), extension.value(), bound.overran() || extension.overran()};
}

FlagAnswer size_check_kind(const GeneratorApi& api, kx_gen g, const DevCode& record) {
    Output<std::uint32_t> flag;
    announce(Entry::CheckDeviceKind);
    const std::uint32_t result = api.CheckDeviceKind(g, &record, flag.get());
    return {result, flag.value(), flag.overran()};
}

}  // namespace kxcli::conform
