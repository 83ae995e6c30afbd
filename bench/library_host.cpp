#include "library_host.hpp"

#include <algorithm>
#include <stdexcept>

#include "setup/models.hpp"
#include "setup/parameter_block.hpp"

namespace kxbench {
namespace {

constexpr std::uint32_t kMainGeneratorCpuType = 0x0201;

const kxcli::PluginLibrary& load_plugin() {
    // The comma expression sets the registry file first and passes only the plug-in to the
    // constructor; being static, it runs once, even with hosts made on several threads.
    static const kxcli::PluginLibrary library((kx_registry_use_file(KXCPU_BENCH_REGISTRY), KXCPU_BENCH_PLUGIN));
    return library;
}

template <class Fn>
Fn symbol(const kx::Module& module, const char* name) {
    void* address = kx_module_symbol(module.get(), name);
    if (address == nullptr) throw std::runtime_error(std::string("the generator lacks ") + name);
    return reinterpret_cast<Fn>(address);
}

}  // namespace

PluginHost::PluginHost() : library_(load_plugin()), session_(library_.api(), kxcli::kModels[0]) {
    session_.make_device_check_table(kxcli::ParameterBlock(), kMainGeneratorCpuType);
}

ConvertRequest::ConvertRequest(const PluginHost& host, std::u16string_view text, std::int32_t points)
    : convert_(host.api().DeviceConvert),
      cpu_(host.cpu()),
      text_(kx::WString::from_utf16(text)),
      text_word_(text_.get()),
      points_given_(points),
      points_(points),
      words_{0,
             reinterpret_cast<std::uintptr_t>(&text_word_),
             reinterpret_cast<std::uintptr_t>(&record_),
             reinterpret_cast<std::uintptr_t>(&points_),
             reinterpret_cast<std::uintptr_t>(&access_size_),
             reinterpret_cast<std::uintptr_t>(&address_word_)},
      request_{KXCPU_KIND_CONVERT, words_} {}

CheckRequest::CheckRequest(const PluginHost& host, std::u16string_view text)
    : check_(host.api().DeviceCheckConvert), cpu_(host.cpu()), text_(kx::WString::from_utf16(text)) {
    request_.Text = text_.get();
    request_.PointCount = static_cast<std::uint32_t>(KXCPU_NONE);
}

// ResultText is released here, but request_.Text is not, because it belongs to text_.
CheckRequest::~CheckRequest() { kx_wstr_release(request_.ResultText); }

TextRequest::TextRequest(const PluginHost& host, const EDevCode& record)
    : convert_(host.api().DeviceConvert),
      cpu_(host.cpu()),
      record_(record),
      words_{0, reinterpret_cast<std::uintptr_t>(&text_), reinterpret_cast<std::uintptr_t>(&record_), 0, 0, 0},
      request_{KXCPU_KIND_TEXT, words_} {}

TextRequest::~TextRequest() { kx_wstr_release(text_); }

DirectGenerator::DirectGenerator() : module_(kx_module_load(u"" KXCPU_BENCH_GENERATOR)) {
    if (!module_) throw std::runtime_error("the generator " KXCPU_BENCH_GENERATOR " does not load");
    object_delete_ = symbol<kx_gen_ObjectDelete_fn>(module_, "ObjectDelete");
    decode_ = symbol<kx_gen_ChangeTextToEdevcode_fn>(module_, "ChangeTextToEdevcode");
    kind_ = symbol<kx_gen_CheckEDeviceKind_fn>(module_, "CheckEDeviceKind");
    range_ = symbol<kx_gen_CheckEDeviceRange_fn>(module_, "CheckEDeviceRange");
    read_range_ = symbol<kx_gen_ReadEDeviceRange_fn>(module_, "ReadEDeviceRange");
    generator_ = symbol<kx_gen_ObjectNew_fn>(module_, "ObjectNew")();
    if (generator_ == 0 ||
        symbol<kx_gen_Open_fn>(module_, "Open")(generator_, kMainGeneratorCpuType, nullptr, 0) != 0)
        throw std::runtime_error("the generator does not open");
}

// The body runs before the members are destroyed, so module_ is still held when its function is
// called.
DirectGenerator::~DirectGenerator() { object_delete_(generator_); }

DirectGenerator::Calls::Calls(const DirectGenerator& generator, const CorpusRow& row, std::int32_t points)
    : generator_(generator), calls_(row.calls), reads_range_(points != KXCPU_NONE && (row.calls & kRange)) {
    std::copy(row.generator_text.begin(), row.generator_text.end(), text_);
}

std::uint32_t DirectGenerator::Calls::run() noexcept {
    const DirectGenerator& g = generator_;
    EDevCode record;
    std::uint32_t answers = 0;
    if (calls_ & kDecode) answers |= g.decode_(g.generator_, text_, KX_GEN_OPTION_EDEVCODE, &record);
    std::int16_t kind = 0;
    if (calls_ & kKind) answers |= g.kind_(g.generator_, &record, &kind);
    std::uint16_t outside = 0;
    if (calls_ & kRange) answers |= g.range_(g.generator_, &record, &outside);
    std::int64_t bound = 0;
    std::int64_t extension = 0;
    if (reads_range_) answers |= g.read_range_(g.generator_, &record, &bound, &extension);
    return answers;
}

}  // namespace kxbench
