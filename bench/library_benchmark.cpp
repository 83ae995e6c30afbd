// The library's own speed: each operation, each designation of the corpus,
// the code generator calls made directly, and beside them the floor, a plain
// loop that parses D100 by hand into a 10-byte record and does nothing else.
// Conversions on one CPU object per thread show how they scale.
//     <build>/bin/kxcpu_library_benchmark
#include <benchmark/benchmark.h>

#include <string>

#include "corpus.hpp"
#include "library_host.hpp"

namespace kxbench {
namespace {

const PluginHost& host() {
    static const PluginHost instance;
    return instance;
}

const DirectGenerator& generator() {
    static const DirectGenerator instance;
    return instance;
}

template <class Operation>
void run(benchmark::State& state, Operation& operation) {
    for (auto _ : state) benchmark::DoNotOptimize(operation.run());
    state.SetItemsProcessed(state.iterations());
}

// The floor: D100 to a DevCode with nothing around it.
[[gnu::noinline]] bool hand_parse(const char16_t* text, DevCode& record) {
    if (text[0] != u'D') return false;
    std::uint32_t number = 0;
    std::size_t i = 1;
    for (; text[i] >= u'0' && text[i] <= u'9'; ++i) number = number * 10 + (text[i] - u'0');
    if (i == 1 || text[i] != u'\0') return false;
    record = {0x20, 0, number, 0};
    return true;
}

void BM_Floor(benchmark::State& state) {
    DevCode record{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(hand_parse(u"D100", record));
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Floor);

void BM_CheckConvert(benchmark::State& state) {
    CheckRequest check(host(), kCorpus[kD100Row].text);
    run(state, check);
}
BENCHMARK(BM_CheckConvert);

void BM_TextConvert(benchmark::State& state) {
    TextRequest text(host(), kD100Record);
    run(state, text);
}
BENCHMARK(BM_TextConvert);

// One CPU object per thread, each converting the whole corpus in turn.
void BM_ConvertThreads(benchmark::State& state) {
    const PluginHost own_host;
    std::vector<std::unique_ptr<ConvertRequest>> requests;
    for (const CorpusRow& row : kCorpus) requests.push_back(std::make_unique<ConvertRequest>(own_host, row.text));
    for (auto _ : state)
        for (const auto& request : requests) benchmark::DoNotOptimize(request->run());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(requests.size()));
}
BENCHMARK(BM_ConvertThreads)->ThreadRange(1, 8)->UseRealTime();

// DeviceConvert kind 0 and the generator calls it makes, per corpus row.
void register_corpus() {
    for (const CorpusRow& row : kCorpus) {
        const std::string name(row.name);
        benchmark::RegisterBenchmark(("BM_Convert/" + name).c_str(), [&row](benchmark::State& state) {
            ConvertRequest convert(host(), row.text);
            run(state, convert);
        });
        benchmark::RegisterBenchmark(("BM_GeneratorCalls/" + name).c_str(), [&row](benchmark::State& state) {
            DirectGenerator::Calls calls(generator(), row);
            run(state, calls);
        });
    }
}

}  // namespace
}  // namespace kxbench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    kxbench::register_corpus();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
