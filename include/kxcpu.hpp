// C++ for hosts of the KXCPU_PLC_VA plug-in, header-only over its C interface
// (kxcpu_plc_va.h) and libkxplatform (kxplatform.hpp): the plug-in loaded by
// path through the platform's loader with every export bound, CPU objects
// that delete themselves, and the operations as member functions that take
// and give plain values. What crosses the exports is exactly what a C host
// passes.
//
//   kxcpu::Plugin plugin;                          // the installed plug-in
//   kxcpu::Cpu cpu = plugin.create(kxcpu::Model::VA);
//   cpu.make_check_table(nullptr, 0x201);
//   kxcpu::Conversion d100 = cpu.convert("D100", 10);
//   if (d100.result == kxcpu::Result::KXCPU_OK) use(d100.record, d100.access_size);
//
// Plugin's constructor throws LoadError; an operation throws only
// std::bad_alloc (for a string it cannot make). One Cpu must not be used
// from two threads at once; different ones may.
#ifndef KXCPU_HPP
#define KXCPU_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kxcpu_plc_va.h"
#include "kxplatform.hpp"

namespace kxcpu {

// ---- Result codes ---------------------------------------------------------
// Every code of the plug-in by the name and value of kxcpu_plc_va.h's one
// list. A code generator library's own codes pass through as other values.
enum class Result : std::uint32_t {
#define KXCPU_HPP_RESULT_(name, value, meaning) name = value,
    KXCPU_RESULT_CODES(KXCPU_HPP_RESULT_)
#undef KXCPU_HPP_RESULT_
};

// "KXCPU_BAD_DEVICE"; nullptr for a code that is not the plug-in's own.
inline const char* name(Result code) noexcept { return kxcpu_result_name(static_cast<std::uint32_t>(code)); }
// The meaning in words; nullptr for a code that is not the plug-in's own.
inline const char* meaning(Result code) noexcept { return kxcpu_result_meaning(static_cast<std::uint32_t>(code)); }

// ---- Text -------------------------------------------------------------------
using String = kx::WString;

// A text argument: a host string shared as it is, or one made from UTF-8 or
// UTF-16. Throws std::bad_alloc when memory for a new string runs out.
class Text {
public:
    Text(const String& s) noexcept : s_(s) {}
    Text(std::string_view utf8) : s_(String::from_utf8(utf8)) { check(utf8.empty()); }
    Text(const char* utf8) : Text(std::string_view(utf8)) {}
    Text(const std::string& utf8) : Text(std::string_view(utf8)) {}
    Text(std::u16string_view units) : s_(String::from_utf16(units)) { check(units.empty()); }
    Text(const char16_t* units) : Text(std::u16string_view(units)) {}
    Text(const std::u16string& units) : Text(std::u16string_view(units)) {}

    const String& string() const noexcept { return s_; }

private:
    void check(bool empty) const {
        if (!empty && s_.get() == nullptr) throw std::bad_alloc();
    }
    String s_;
};

// ---- Answers ---------------------------------------------------------------
// DeviceConvert kinds 0, 1, 10, 11 and DeviceConvertEX: the record (written
// only on success; zero otherwise), the access size, the address word and
// the point count as the conversion left it (cut on KXCPU_POINTS_CUT).
template <class Record>
struct Converted {
    Result result = Result::KXCPU_OK;
    Record record{};
    std::uint32_t access_size = 0;
    std::uint32_t address_word = 0;
    std::int32_t points = KXCPU_NONE;
};
using Conversion = Converted<DevCode>;
using DetailConversion = Converted<EDevCode>;

// Whether a conversion checks the device number against the device's range.
enum class Range { checked, unchecked };

// DeviceCheckConvert and its EX and NoRangeCheck forms.
struct CheckOptions {
    std::uint32_t points = 0xFFFFFFFFu;  // none
    bool detail = false;                  // DetailFlag
    bool ex = false;                      // the EX form
    Range range = Range::checked;         // unchecked: the NoRangeCheck form
};
struct Checked {
    Result result = Result::KXCPU_OK;
    String text;  // ResultText: the canonical type text, on success
    std::uint32_t radix = 0;
    std::uint32_t access_size = 0;
    std::uint32_t address_word = 0;
    std::uint32_t points = 0xFFFFFFFFu;
};

struct TextAnswer {  // DeviceConvert kind 3
    Result result = Result::KXCPU_OK;
    String text;
};
struct Number {  // RadixConvert
    Result result = Result::KXCPU_OK;
    std::int32_t value = 0;
};
struct Sized {  // DeviceSizeCheckConvert
    Result result = Result::KXCPU_OK;
    DevCode record{};
};
struct Address {  // DevicePointTableAddressGet
    Result result = Result::KXCPU_OK;
    std::uintptr_t address = 0;
};
struct Sequence {  // DeviceSequenceConvert: the record the library answers
    Result result = Result::KXCPU_OK;
    EDevCode record{};
};
struct WorkDevice {  // WorkDeviceConvert
    DevCode record{};
    std::uint32_t value = 0;
};
struct WorkWords {  // WorkDeviceTableRead: the words that lie inside the table
    Result result = Result::KXCPU_OK;
    std::vector<std::uint32_t> words;
};

// The words of the work device table.
inline constexpr std::uint32_t kWorkTableWords = 257;

// ---- The plug-in -----------------------------------------------------------
// Every export, bound by name.
struct Exports {
#define KXCPU_HPP_EXPORT_(name) decltype(&::name) name = nullptr;
    KXCPU_EXPORTS(KXCPU_HPP_EXPORT_)
#undef KXCPU_HPP_EXPORT_
};

// The factories, one per model: CommunicationCPU (the base object),
// CommunicationCPUVA (the series object) and the nine models.
enum class Model { Base, VA, VA10, VA20, VA30, VA40, VA50, VK60, VN70, VP81, VP82 };

// The plug-in could not be loaded (missing() empty), or lacks an export.
class LoadError : public std::runtime_error {
public:
    LoadError(const std::string& path, std::string missing, const std::string& reason)
        : std::runtime_error(missing.empty() ? path + " cannot be loaded: " + reason
                                             : path + " lacks the export " + missing + ": " + reason),
          missing_(std::move(missing)) {}
    const std::string& missing() const noexcept { return missing_; }

private:
    std::string missing_;
};

class Cpu;

// The plug-in, loaded once and bound; copies share the load. CPU objects
// keep it loaded for as long as they live.
class Plugin {
public:
#ifdef KXCPU_PLUGIN_PATH
    // The installed plug-in (the CMake package's kxcpu::host names it).
    Plugin() : Plugin(KXCPU_PLUGIN_PATH) {}
#endif
    // The plug-in at path (UTF-8), through kx_module_load.
    explicit Plugin(const std::string& path) : library_(std::make_shared<Library>()) {
        const String units = String::from_utf8(path.c_str());
        library_->module.reset(kx_module_load(kx_wstr_units(units.get())));
        if (!library_->module) throw LoadError(path, {}, kx_module_last_error());
        kx_module_* module = library_->module.get();
#define KXCPU_HPP_BIND_(name)                                                                         \
    library_->exports.name = reinterpret_cast<decltype(&::name)>(kx_module_symbol(module, #name)); \
    if (library_->exports.name == nullptr) throw LoadError(path, #name, kx_module_last_error());
        KXCPU_EXPORTS(KXCPU_HPP_BIND_)
#undef KXCPU_HPP_BIND_
    }

    // A new CPU object of the model. Throws std::bad_alloc when the factory
    // answers NULL.
    Cpu create(Model model = Model::VA) const;

    const Exports& exports() const noexcept { return library_->exports; }

private:
    friend class Cpu;
    struct Library {
        kx::Module module;
        Exports exports;
    };
    std::shared_ptr<const Library> shared() const noexcept { return library_; }
    std::shared_ptr<Library> library_;
};

// ---- CPU objects -------------------------------------------------------------
// Owns one CPU object and hands it to DeleteCPU.
class Cpu {
public:
    Cpu(Cpu&& other) noexcept
        : library_(std::move(other.library_)), cpu_(std::exchange(other.cpu_, nullptr)) {}
    Cpu& operator=(Cpu&& other) noexcept {
        if (this != &other) {
            reset();
            library_ = std::move(other.library_);
            cpu_ = std::exchange(other.cpu_, nullptr);
        }
        return *this;
    }
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;
    ~Cpu() { reset(); }

    // The object, for the raw exports and the operation table.
    void* get() const noexcept { return cpu_; }
    const KXCpuOperations* operations() const noexcept { return kxcpu_operations(cpu_); }

    // DeviceConvert kind 0, or 10 unchecked.
    Conversion convert(const Text& text, std::int32_t points = KXCPU_NONE, Range range = Range::checked) {
        return converted<DevCode>(api().DeviceConvert, text, points,
                                  range == Range::checked ? KXCPU_KIND_CONVERT : KXCPU_KIND_NO_RANGE_CHECK);
    }
    // DeviceConvert kind 1, or 11 unchecked.
    DetailConversion convert_detail(const Text& text, std::int32_t points = KXCPU_NONE,
                                    Range range = Range::checked) {
        return converted<EDevCode>(api().DeviceConvert, text, points,
                                   range == Range::checked ? KXCPU_KIND_DETAIL : KXCPU_KIND_DETAIL_NO_RANGE_CHECK);
    }
    // DeviceConvertEX kind 0, or 10 unchecked.
    Conversion convert_ex(const Text& text, std::int32_t points = KXCPU_NONE, Range range = Range::checked) {
        return converted<DevCode>(api().DeviceConvertEX, text, points,
                                  range == Range::checked ? KXCPU_KIND_CONVERT : KXCPU_KIND_NO_RANGE_CHECK);
    }
    // DeviceConvert kind 3: a record back to its text.
    TextAnswer to_text(const EDevCode& record) {
        TextAnswer answer;
        kx_wstr text = nullptr;
        std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0, reinterpret_cast<std::uintptr_t>(&text),
                                                      reinterpret_cast<std::uintptr_t>(&record)};
        DeviceConvertRequest request{KXCPU_KIND_TEXT, words};
        answer.result = Result{api().DeviceConvert(cpu_, &request)};
        answer.text = String::adopt(text);
        return answer;
    }

    // DeviceCheckConvert, DeviceCheckConvertEX and their NoRangeCheck forms.
    Checked check(const Text& text, const CheckOptions& options = {}) {
        const Exports& e = api();
        auto* operation = options.range == Range::checked ? (options.ex ? e.DeviceCheckConvertEX : e.DeviceCheckConvert)
                          : options.ex ? e.DeviceCheckConvertNoRangeCheckEX
                                       : e.DeviceCheckConvertNoRangeCheck;
        DeviceCheckConvertRequest request{};
        request.Text = text.string().get();
        request.PointCount = options.points;
        request.DetailFlag = options.detail ? 1u : 0u;
        Checked answer;
        answer.result = Result{operation(cpu_, &request)};
        answer.text = String::adopt(request.ResultText);
        answer.radix = request.Radix;
        answer.access_size = request.AccessSize;
        answer.address_word = request.AddressWord;
        answer.points = request.PointCount;
        return answer;
    }

    // RadixConvert: the digits in radix (the export releases a reference
    // of its own).
    Number radix(const Text& digits, std::int32_t radix = 10) {
        Number answer;
        answer.result = Result{api().RadixConvert(cpu_, kx_wstr_copy(digits.string().get()), radix, &answer.value)};
        return answer;
    }

    // DeviceSizeCheckConvert.
    Sized size_check(const Text& text) {
        Sized answer;
        const kx_wstr string = text.string().get();
        answer.result = Result{api().DeviceSizeCheckConvert(cpu_, &string, &answer.record)};
        return answer;
    }

    // DeviceCheckTableMake2: the device check table from a parameter block
    // (nullptr: none) for a CPU type.
    void make_check_table(const void* parameter_block, std::uint32_t cpu_type) {
        api().DeviceCheckTableMake2(cpu_, parameter_block, cpu_type);
    }
    // DeviceCheckTableMake: four words handed on.
    void make_check_table(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c, std::uintptr_t d) {
        api().DeviceCheckTableMake(cpu_, a, b, c, d);
    }
    std::uint32_t point_table_size() { return api().DevicePointTableSizeGet(cpu_); }
    Address point_table_address() {
        Address answer;
        answer.result = Result{api().DevicePointTableAddressGet(cpu_, &answer.address)};
        return answer;
    }
    // DevicePointTableGet: point_table_size() bytes.
    std::vector<std::byte> point_table() {
        std::vector<std::byte> table(point_table_size());
        if (!table.empty()) api().DevicePointTableGet(cpu_, table.data());
        return table;
    }

    // WorkDeviceTableMake: bytes over the start of the work device table.
    void make_work_table(std::span<const std::byte> bytes) {
        api().WorkDeviceTableMake(cpu_, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    WorkWords read_work_table(std::uint32_t index, std::uint32_t count) {
        WorkWords answer;
        const std::uint32_t inside = index < kWorkTableWords ? kWorkTableWords - index : 0;
        answer.words.resize(count < inside ? count : inside);
        answer.result = Result{api().WorkDeviceTableRead(cpu_, index, count, answer.words.data())};
        return answer;
    }
    WorkDevice work_device(std::uint32_t entry, std::uint32_t offset) {
        WorkDevice answer;
        api().WorkDeviceConvert(cpu_, entry, offset, &answer.record, &answer.value);
        return answer;
    }

    // DeviceSequenceConvert: the record as its four words, and back.
    Sequence sequence(const EDevCode& record, std::uint32_t first = 0, std::uint32_t sixth = 0,
                      std::uint32_t seventh = 0) {
        std::array<std::uint32_t, 4> words{};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
        for (std::size_t i = 0; i < sizeof record; ++i) words[i / 4] |= std::uint32_t{bytes[i]} << (8 * (i % 4));
        Sequence answer;
        answer.result = Result{api().DeviceSequenceConvert(cpu_, first, &words[0], &words[1], &words[2], &words[3],
                                                           sixth, seventh)};
        auto* out = reinterpret_cast<std::uint8_t*>(&answer.record);
        for (std::size_t i = 0; i < sizeof answer.record; ++i)
            out[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
        return answer;
    }

    // GetNopCodeData.
    std::uint32_t nop_code() { return api().GetNopCodeData(cpu_); }

    // SetCpuData: the key's fields written into the record.
    Result set_cpu_data(std::uint32_t key, std::span<std::uint8_t, KXCPU_HANDSHAKE_RECORD_BYTES> record) {
        return Result{api().SetCpuData(cpu_, key, record.data())};
    }

private:
    friend class Plugin;
    Cpu(std::shared_ptr<const Plugin::Library> library, void* cpu) noexcept
        : library_(std::move(library)), cpu_(cpu) {}

    const Exports& api() const noexcept { return library_->exports; }

    void reset() noexcept {
        if (cpu_ != nullptr) api().DeleteCPU(std::exchange(cpu_, nullptr));
        library_.reset();
    }

    template <class Record, class Operation>
    Converted<Record> converted(Operation operation, const Text& text, std::int32_t points, std::uint32_t kind) {
        Converted<Record> answer;
        answer.points = points;
        kx_wstr string = text.string().get();
        std::uintptr_t words[KXCPU_ARGUMENT_WORDS] = {0,
                                                      reinterpret_cast<std::uintptr_t>(&string),
                                                      reinterpret_cast<std::uintptr_t>(&answer.record),
                                                      reinterpret_cast<std::uintptr_t>(&answer.points),
                                                      reinterpret_cast<std::uintptr_t>(&answer.access_size),
                                                      reinterpret_cast<std::uintptr_t>(&answer.address_word)};
        DeviceConvertRequest request{kind, words};
        answer.result = Result{operation(cpu_, &request)};
        return answer;
    }

    std::shared_ptr<const Plugin::Library> library_;
    void* cpu_ = nullptr;
};

inline Cpu Plugin::create(Model model) const {
    const Exports& e = library_->exports;
    decltype(&::CommunicationCPU) factories[] = {
        e.CommunicationCPU,     e.CommunicationCPUVA,   e.CommunicationCPUVA10, e.CommunicationCPUVA20,
        e.CommunicationCPUVA30, e.CommunicationCPUVA40, e.CommunicationCPUVA50, e.CommunicationCPUVK60,
        e.CommunicationCPUVN70, e.CommunicationCPUVP81, e.CommunicationCPUVP82};
    void* cpu = factories[static_cast<std::size_t>(model)]();
    if (cpu == nullptr) throw std::bad_alloc();
    return Cpu(library_, cpu);
}

}  // namespace kxcpu

#endif  // KXCPU_HPP
