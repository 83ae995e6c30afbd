// What one case of a group of checks works with inside a probe process: the
// library's entry points, the settings, a generator object shared by the
// cases, and the writer that reports progress and observations.
#ifndef KXCPU_CONFORM_PROBE_HPP
#define KXCPU_CONFORM_PROBE_HPP

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "conform/generator_api.hpp"
#include "conform/probe_protocol.hpp"
#include "conform/settings.hpp"

namespace kxcli::conform {

class Probe {
public:
    Probe(const ConformSettings& settings, const GeneratorApi& api, ProbeWriter& writer);
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    const ConformSettings& settings() const noexcept { return settings_; }
    const GeneratorApi& api() const noexcept { return api_; }

    // The case about to run.
    void enter(std::size_t case_index) noexcept { case_index_ = case_index; }

    // The object the cases share: made and opened with the settings' items on
    // first use (announced as the lifecycle.open check), ended with the probe.
    kx_gen object();

    // Announces the call about to be made for a case (written at once).
    void begin(std::size_t case_index, std::string_view check, std::string_view input);
    void observe(Verdict verdict, std::string_view check, Evidence evidence = {});
    void pass(std::string_view check) { observe(Verdict::Pass, check); }
    void fail(std::string_view check, Evidence evidence) { observe(Verdict::Fail, check, std::move(evidence)); }

    // True when the library has all of the entry points; otherwise the check
    // is skipped for this case, naming what is missing.
    bool has(std::string_view check, std::initializer_list<Entry> entries);

    // outputs.bounds: whether the entry point wrote past its output.
    void bounds(std::string_view input, Entry entry, bool overran);

private:
    const ConformSettings& settings_;
    const GeneratorApi& api_;
    ProbeWriter& writer_;
    std::unique_ptr<GeneratorObject> object_;
    std::size_t case_index_ = 0;
};

}  // namespace kxcli::conform

#endif  // KXCPU_CONFORM_PROBE_HPP
