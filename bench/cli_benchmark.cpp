// Where kxcpu spends its time on a long list: reading and checking lines,
// formatting rows, and the conversions themselves. A whole batch should cost
// about what its conversions cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "batch.hpp"
#include "conversions.hpp"
#include "cpu_session.hpp"
#include "designation_input.hpp"
#include "library_host.hpp"
#include "memory_file.hpp"
#include "null_output.hpp"
#include "row_writer.hpp"

namespace kxcli {
namespace {

constexpr int kLines = 100000;
const char* const kDesignations[] = {"D100", "M16", "X1F0", "W1A", "U3E0\\G10", "J1\\W10", "ZR100", "ER2\\R5",
                                     "SM400", "TN5", "CN10", "4\tD200", "Y20", "R0", "SD10", "B0"};

// An in-memory file of kLines designations, read again from the start.
class ListFile {
public:
    ListFile() : file_(lines()) {}
    InputOptions input() const {
        InputOptions options;
        options.input_file = file_.path();
        return options;
    }

private:
    static std::string lines() {
        std::string text;
        for (int i = 0; i < kLines; ++i) (text += kDesignations[i % std::size(kDesignations)]) += '\n';
        return text;
    }
    kxbench::MemoryFile file_;
};

// The plug-in with a series object whose generator is open.
const kxbench::PluginHost& plugin() {
    static const kxbench::PluginHost instance;
    return instance;
}

using kxbench::null_output;

void BM_ReadAndCheckLines(benchmark::State& state) {
    const ListFile file;
    for (auto _ : state) {
        DesignationInput input(file.input());
        Designation designation;
        std::size_t bytes = 0;
        while (input.next(designation)) bytes += designation.text.size() + designation.problem.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ReadAndCheckLines);

// Rows as a convert of D100 gives them, through one of the writers.
void BM_WriteRows(benchmark::State& state) {
    const auto format = static_cast<OutputFormat>(state.range(0));
    Row row;
    row.clear(1, "D100");
    row.record_size = sizeof(DevCode);
    row.has_device_number = row.has_access_size = row.has_address_word = row.has_points = true;
    row.record.DeviceCode = 0x20;
    row.record.DeviceNumber = 100;
    row.access_size = 2;
    row.address_word = 100;
    row.meaning = "success";
    const auto columns = convert_columns(false);
    for (auto _ : state) {
        OutputBuffer out(null_output());
        const auto writer = make_row_writer(format, columns, out);
        for (int i = 0; i < kLines; ++i) {
            row.line = static_cast<std::uint64_t>(i) + 1;
            writer->write(row);
        }
        writer->finish();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WriteRows)->ArgName("format")->Arg(static_cast<int>(OutputFormat::Table))
    ->Arg(static_cast<int>(OutputFormat::Json))->Arg(static_cast<int>(OutputFormat::Csv));

// Conversions per second, with nothing around them but the row.
void BM_Conversions(benchmark::State& state) {
    ConversionOptions options;
    const auto conversion = state.range(0) == 0 ? make_convert(plugin().session(), options)
                                                : make_check(plugin().session(), options);
    Row row;
    std::size_t i = 0;
    for (auto _ : state) {
        const char* text = kDesignations[i++ % std::size(kDesignations)];
        row.clear(1, text);
        conversion->convert(text, row);
        benchmark::DoNotOptimize(row.result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Conversions)->ArgName("check")->Arg(0)->Arg(1);

// A whole batch: read, convert, format. Per item it should stay close to
// BM_Conversions.
void BM_Batch(benchmark::State& state) {
    const auto format = static_cast<OutputFormat>(state.range(0));
    const ListFile file;
    const auto conversion = make_convert(plugin().session(), ConversionOptions{});
    for (auto _ : state) {
        DesignationInput input(file.input());
        OutputBuffer out(null_output());
        benchmark::DoNotOptimize(run_batch(*conversion, input, format, out));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Batch)->ArgName("format")->Arg(static_cast<int>(OutputFormat::Table))
    ->Arg(static_cast<int>(OutputFormat::Json))->Arg(static_cast<int>(OutputFormat::Csv))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kxcli

BENCHMARK_MAIN();
