// The plug-in and the reference code generator library as the benchmarks use
// them: one series CPU object with its generator open, prepared requests that
// repeat one operation, and the generator called directly with what the
// plug-in would hand it.
#ifndef KXCPU_BENCH_LIBRARY_HOST_HPP
#define KXCPU_BENCH_LIBRARY_HOST_HPP

#include <cstdint>
#include <string_view>

#include "corpus.hpp"
#include "setup/cpu_session.hpp"
#include "kxcodegen.h"
#include "kxplatform.hpp"
#include "setup/plugin_library.hpp"

namespace kxbench {

// Loads the plug-in of the build tree with its registry and opens a
// CommunicationCPUVA object for the main generator's CPU type.
class PluginHost {
public:
    PluginHost();
    const kxcli::PluginApi& api() const noexcept { return library_.api(); }
    void* cpu() const noexcept { return session_.cpu(); }
    const kxcli::CpuSession& session() const noexcept { return session_; }

private:
    const kxcli::PluginLibrary& library_; // one load per process
    kxcli::CpuSession session_;
};

// DeviceConvert kind 0 of one text, with a point count or none (KXCPU_NONE),
// which each run sets again, as a host fills in its request.
class ConvertRequest {
public:
    ConvertRequest(const PluginHost& host, std::u16string_view text, std::int32_t points = KXCPU_NONE);
    ConvertRequest(const ConvertRequest&) = delete;
    ConvertRequest& operator=(const ConvertRequest&) = delete;
    std::uint32_t run() noexcept {
        points_ = points_given_;
        return convert_(cpu_, &request_);
    }

private:
    decltype(kxcli::PluginApi::DeviceConvert) convert_;
    void* cpu_;
    kx::WString text_;
    kx_wstr text_word_;
    EDevCode record_{};
    std::int32_t points_given_;
    std::int32_t points_;
    std::uint32_t access_size_ = 0;
    std::uint32_t address_word_ = 0;
    std::uintptr_t words_[KXCPU_ARGUMENT_WORDS];
    DeviceConvertRequest request_;
};

// DeviceCheckConvert of one text (DetailFlag 0, no point count). Each run
// replaces the ResultText of the run before, as a host that reuses its
// request does.
class CheckRequest {
public:
    CheckRequest(const PluginHost& host, std::u16string_view text);
    ~CheckRequest();
    CheckRequest(const CheckRequest&) = delete;
    CheckRequest& operator=(const CheckRequest&) = delete;
    std::uint32_t run() noexcept { return check_(cpu_, &request_); }

private:
    decltype(kxcli::PluginApi::DeviceCheckConvert) check_;
    void* cpu_;
    kx::WString text_;
    DeviceCheckConvertRequest request_{};
};

// DeviceConvert kind 3: a record back to text, into one host string.
class TextRequest {
public:
    TextRequest(const PluginHost& host, const EDevCode& record);
    ~TextRequest();
    TextRequest(const TextRequest&) = delete;
    TextRequest& operator=(const TextRequest&) = delete;
    std::uint32_t run() noexcept { return convert_(cpu_, &request_); }

private:
    decltype(kxcli::PluginApi::DeviceConvert) convert_;
    void* cpu_;
    EDevCode record_;
    kx_wstr text_ = nullptr;
    std::uintptr_t words_[KXCPU_ARGUMENT_WORDS];
    DeviceConvertRequest request_;
};

// The reference code generator library loaded on its own, with one open
// generator object: the calls a conversion makes, without the plug-in.
class DirectGenerator {
public:
    DirectGenerator();
    ~DirectGenerator();
    DirectGenerator(const DirectGenerator&) = delete;
    DirectGenerator& operator=(const DirectGenerator&) = delete;

    // The generator calls of row's kind 0 conversion with a point count or
    // none, on a text buffer prepared as the plug-in prepares it.
    class Calls {
    public:
        Calls(const DirectGenerator& generator, const CorpusRow& row, std::int32_t points = KXCPU_NONE);
        std::uint32_t run() noexcept;

    private:
        const DirectGenerator& generator_;
        unsigned calls_;
        bool reads_range_; // the point count check asks ReadEDeviceRange
        char16_t text_[KX_GEN_TEXT_UNITS] = {};
    };

private:
    kx::Module module_;
    kx_gen generator_ = 0;
    kx_gen_ObjectDelete_fn object_delete_ = nullptr;
    kx_gen_ChangeTextToEdevcode_fn decode_ = nullptr;
    kx_gen_CheckEDeviceKind_fn kind_ = nullptr;
    kx_gen_CheckEDeviceRange_fn range_ = nullptr;
    kx_gen_ReadEDeviceRange_fn read_range_ = nullptr;
};

}  // namespace kxbench

#endif  // KXCPU_BENCH_LIBRARY_HOST_HPP
