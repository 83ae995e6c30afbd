// The instruction budget of the conversions, counted with callgrind: a gate
// that fails when an operation costs more instructions than its budget. Run
// it from the build tree (it runs itself under valgrind):
//     <build>/bin/kxcpu_instruction_budget
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "callgrind_counts.hpp"
#include "corpus.hpp"
#include "library_host.hpp"

namespace kxbench {
namespace {

constexpr std::string_view kMeasureArgument = "--measure";

// Instructions per operation that a change may not exceed: the target set
// for each, or, where the target is out of reach, a little above what the
// Release build costs now (the README's performance section has the
// figures), with the reason.
constexpr struct {
    double convert_d100 = 600;
    double convert_mean = 700;
    double plugin_part_d100 = 250;
    // Target +250, out of reach: the one allocation the operation must make
    // (ResultText) and the release of the string it replaces cost about 155
    // in glibc's malloc and free and the C++ runtime's operator new and
    // delete, which serve task memory; the string's own header, copy and
    // release about 60; the kind check asked of the generator about 45.
    double check_over_convert = 320;
    // Target 500, out of reach: the host string costs the same 155 and 65
    // here, the zero-filled 128-unit buffer and the search for the
    // generator's NUL about 30, the generator's writing of the text 200.
    double text_d100 = 530;
    // Target 150, out of reach: a reject is a conversion that the generator
    // ends. Before its answer (about 100 with the call) come the dispatch,
    // the host string read, and the 100-unit buffer zero-filled with the
    // text copied in: the plug-in's part, about 165.
    double fast_reject = 280;
} kBudgets;

std::string convert_label(std::size_t row) { return "convert." + std::to_string(row); }
std::string generator_label(std::size_t row) { return "generator." + std::to_string(row); }
constexpr const char* kCheckLabel = "check.D100";
constexpr const char* kTextLabel = "text.D100";
constexpr const char* kLoopLabel = "loop";

// The loop and the call around an operation, measured to be taken off.
[[gnu::noinline]] std::uint32_t nothing() noexcept { return 0; }
struct EmptyOperation {
    std::uint32_t (*volatile call)() noexcept = nothing;
    std::uint32_t run() noexcept { return call(); }
};

// The side under valgrind: every operation once through the counted loop.
int measure() {
    const PluginHost host;
    const DirectGenerator generator;
    bool as_expected = true;
    for (std::size_t i = 0; i < kCorpus.size(); ++i) {
        ConvertRequest convert(host, kCorpus[i].text);
        if (const std::uint32_t result = convert.run(); result != kCorpus[i].result) {
            std::fprintf(stderr, "%.*s: DeviceConvert answered 0x%08X, the corpus expects 0x%08X\n",
                         static_cast<int>(kCorpus[i].name.size()), kCorpus[i].name.data(), result,
                         kCorpus[i].result);
            as_expected = false;
        }
        count_instructions(convert_label(i), convert);
        DirectGenerator::Calls calls(generator, kCorpus[i]);
        count_instructions(generator_label(i), calls);
    }
    CheckRequest check(host, kCorpus[kD100Row].text);
    count_instructions(kCheckLabel, check);
    TextRequest text(host, kD100Record);
    count_instructions(kTextLabel, text);
    EmptyOperation empty;
    count_instructions(kLoopLabel, empty);
    return as_expected ? 0 : 1;
}

struct Figure {
    std::string what;
    double instructions;
    double budget;
};

int gate(const std::string& program) {
    const InstructionCounts counts =
        run_under_callgrind(KXCPU_BENCH_VALGRIND, program, std::string(kMeasureArgument));

    const double loop = counts.at(kLoopLabel);
    const auto cost = [&](const std::string& label) { return counts.at(label) - loop; };

    std::printf("Instructions per operation (callgrind, mean of %d runs, the loop's %.0f taken off)\n",
                kCountedRuns, loop);
    std::printf("  %-10s %16s %16s %8s\n", "text", "DeviceConvert 0", "generator calls", "plug-in");
    double sum = 0;
    for (std::size_t i = 0; i < kCorpus.size(); ++i) {
        const double total = cost(convert_label(i));
        const double generator = cost(generator_label(i));
        sum += total;
        std::printf("  %-10.*s %16.0f %16.0f %8.0f\n", static_cast<int>(kCorpus[i].name.size()),
                    kCorpus[i].name.data(), total, generator, total - generator);
    }

    const double d100 = cost(convert_label(kD100Row));
    const std::vector<Figure> figures = {
        {"DeviceConvert kind 0, D100", d100, kBudgets.convert_d100},
        {"DeviceConvert kind 0, mean over the corpus", sum / kCorpus.size(), kBudgets.convert_mean},
        {"the plug-in's own part of D100 (minus the generator calls made directly)",
         d100 - cost(generator_label(kD100Row)), kBudgets.plugin_part_d100},
        {"DeviceCheckConvert of D100, over kind 0", cost(kCheckLabel) - d100, kBudgets.check_over_convert},
        {"DeviceConvert kind 3, the record of D100 to text", cost(kTextLabel), kBudgets.text_d100},
        {"fast reject of #D100", cost(convert_label(kFastRejectRow)), kBudgets.fast_reject},
    };
    bool within = true;
    for (const Figure& figure : figures) {
        const bool ok = figure.instructions <= figure.budget;
        within = within && ok;
        std::printf("%s  %s: %.0f instructions (budget %.0f)\n", ok ? "ok  " : "OVER", figure.what.c_str(),
                    figure.instructions, figure.budget);
    }
    return within ? 0 : 1;
}

}  // namespace
}  // namespace kxbench

int main(int argc, char** argv) {
    try {
        if (kxbench::under_valgrind()) return kxbench::measure();
        return kxbench::gate(argc > 0 ? argv[0] : "kxcpu_instruction_budget");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kxcpu_instruction_budget: %s\n", e.what());
        return 2;
    }
}
