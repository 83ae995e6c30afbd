#include "conform/calls.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

namespace kxcli::conform {
namespace {

constexpr unsigned char kGuardByte = 0xA5;
constexpr std::size_t kGuardBytes = 16;

// The bytes of one output, then a guard area, on the heap: a write past the
// output shows in the guard, and a sanitizer sees it too.
class Guarded {
public:
    explicit Guarded(std::size_t bytes) : size_(bytes), bytes_(new unsigned char[bytes + kGuardBytes]) {
        std::fill_n(bytes_.get(), size_ + kGuardBytes, kGuardByte);
        std::memset(bytes_.get(), 0, size_);
    }
    template <class T>
    T* as() noexcept {
        return reinterpret_cast<T*>(bytes_.get());
    }
    template <class T>
    T value() const noexcept {
        T out;
        std::memcpy(&out, bytes_.get(), sizeof(T));
        return out;
    }
    bool overran() const noexcept {
        return std::any_of(bytes_.get() + size_, bytes_.get() + size_ + kGuardBytes,
                           [](unsigned char b) { return b != kGuardByte; });
    }

private:
    std::size_t size_;
    std::unique_ptr<unsigned char[]> bytes_;
};

template <class T>
Guarded guarded() {
    return Guarded(sizeof(T));
}

// The plug-in's text buffer: 100 units, zero-filled, the text from the first.
std::unique_ptr<char16_t[]> text_buffer(std::u16string_view text) {
    std::unique_ptr<char16_t[]> buffer(new char16_t[KX_GEN_TEXT_UNITS]());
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

bool same_record(const EDevCode& a, const DevCode& b) noexcept { return std::memcmp(&a, &b, sizeof b) == 0; }

EDevAnswer text_to_edevcode(const GeneratorApi& api, kx_gen g, std::u16string_view text) {
    const auto buffer = text_buffer(text);
    Guarded record = guarded<EDevCode>();
    EDevAnswer answer;
    answer.result = api.ChangeTextToEdevcode(g, buffer.get(), KX_GEN_OPTION_EDEVCODE, record.as<EDevCode>());
    answer.record = record.value<EDevCode>();
    answer.overran = record.overran();
    return answer;
}

DevAnswer text_to_devcode(const GeneratorApi& api, kx_gen g, std::u16string_view text) {
    const auto buffer = text_buffer(text);
    Guarded record = guarded<DevCode>();
    DevAnswer answer;
    answer.result = api.ChangeTextToDevcode(g, buffer.get(), KX_GEN_OPTION_DEVCODE, record.as<DevCode>());
    answer.record = record.value<DevCode>();
    answer.overran = record.overran();
    return answer;
}

TextAnswer edev_to_text(const GeneratorApi& api, kx_gen g, const EDevCode& record) {
    Guarded text(KX_GEN_REVERSE_TEXT_UNITS * sizeof(char16_t));
    TextAnswer answer;
    answer.result = api.ChangeEdevToTextcode(g, &record, KX_GEN_OPTION_DEVCODE, text.as<char16_t>());
    const char16_t* units = text.as<char16_t>();
    const char16_t* end = std::find(units, units + KX_GEN_REVERSE_TEXT_UNITS, u'\0');
    answer.terminated = end != units + KX_GEN_REVERSE_TEXT_UNITS;
    answer.text.assign(units, end);
    answer.overran = text.overran();
    return answer;
}

KindAnswer device_kind(const GeneratorApi& api, kx_gen g, const EDevCode& record) {
    Guarded kind = guarded<std::int16_t>();
    KindAnswer answer;
    answer.result = api.CheckEDeviceKind(g, &record, kind.as<std::int16_t>());
    answer.kind = kind.value<std::int16_t>();
    answer.overran = kind.overran();
    return answer;
}

KindAnswer device_kind_detail(const GeneratorApi& api, kx_gen g, const EDevCode& record) {
    Guarded kind = guarded<std::int16_t>();
    Guarded detail = guarded<std::int16_t>();
    KindAnswer answer;
    answer.result = api.CheckEDeviceKindDetail(g, &record, kind.as<std::int16_t>(), detail.as<std::int16_t>());
    answer.kind = kind.value<std::int16_t>();
    answer.detail = detail.value<std::int16_t>();
    answer.overran = kind.overran() || detail.overran();
    return answer;
}

FlagAnswer device_range_flag(const GeneratorApi& api, kx_gen g, const EDevCode& record) {
    Guarded flag = guarded<std::uint16_t>();
    FlagAnswer answer;
    answer.result = api.CheckEDeviceRange(g, &record, flag.as<std::uint16_t>());
    answer.flag = flag.value<std::uint16_t>();
    answer.overran = flag.overran();
    return answer;
}

RangeAnswer device_range(const GeneratorApi& api, kx_gen g, const EDevCode& record) {
    Guarded bound = guarded<std::int64_t>();
    Guarded extension = guarded<std::int64_t>();
    RangeAnswer answer;
    answer.result = api.ReadEDeviceRange(g, &record, bound.as<std::int64_t>(), extension.as<std::int64_t>());
    answer.bound = bound.value<std::int64_t>();
    answer.extension = extension.value<std::int64_t>();
    answer.overran = bound.overran() || extension.overran();
    return answer;
}

FlagAnswer size_check_kind(const GeneratorApi& api, kx_gen g, const DevCode& record) {
    Guarded flag = guarded<std::uint32_t>();
    FlagAnswer answer;
    answer.result = api.CheckDeviceKind(g, &record, flag.as<std::uint32_t>());
    answer.flag = flag.value<std::uint32_t>();
    answer.overran = flag.overran();
    return answer;
}

}  // namespace kxcli::conform
