// The instruction budget of the conversions, counted with callgrind: a gate
// that fails when an operation costs more instructions than its budget, or
// allocates where it must not. Run it from the build tree (it runs itself
// under valgrind for the instructions, and counts allocations itself):
//     <build>/bin/kxcpu_instruction_budget
//
// Each operation is measured as a host calls it: its host strings made once
// before the loop, a check-convert's ResultText and kind 3's output string
// kept from one call to the next. The cost of one call is that of N calls less
// that of the same loop calling nothing, over N.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "callgrind_counts.hpp"
#include "corpus.hpp"
#include "library_host.hpp"

namespace kxbench {
namespace {

constexpr std::string_view kMeasureArgument = "--measure";

// Instructions and allocations per call that a change may not exceed: the
// targets (350, 400, 450, 500, 300, 130 instructions; no allocation) where
// they are reached, else a little above what the Release build costs now
// (the README's performance section has the figures). Where the instructions
// of D100 go: the reference generator's three calls about 235 (the parse 150
// of them, 35 and 32 the kind and range questions), the plug-in's own steps
// about 265 (the dispatch through the operation table 28, reading and placing
// the text 65 with the generator buffer's zeros 14, the three calls through
// the bridge 30, the checks and outputs of the conversion's steps the rest).
// A point count: the ReadEDeviceRange call and the cut, about 60 more.
// #D100: the plug-in's 165 up to the generator's refusal (83 of its own).
// Kind 3: the generator's writing 185, the host string 42, the plug-in 100.
constexpr struct {
    double convert_d100 = 515;        // target 350
    double convert_d100_points = 575; // target 400
    double convert_list_points = 574; // target 450
    double check_d100 = 645;          // target 500
    double check_allocations = 0;
    double text_d100 = 330;           // target 300
    double text_allocations = 0;
    double fast_reject = 285;         // target 130
} kBudgets;

enum class Points { None, Given };
std::int32_t points_of(Points points) { return points == Points::Given ? kPoints : KXCPU_NONE; }
const char* points_label(Points points) { return points == Points::Given ? "points" : "none"; }

std::string convert_label(std::size_t row, Points points) {
    return "convert." + std::to_string(row) + "." + points_label(points);
}
std::string generator_label(std::size_t row, Points points) {
    return "generator." + std::to_string(row) + "." + points_label(points);
}
constexpr const char* kCheckLabel = "check.D100";
constexpr const char* kTextLabel = "text.D100";
constexpr const char* kLoopLabel = "loop";

// The loop and the call around an operation, measured to be taken off.
[[gnu::noinline]] std::uint32_t nothing() noexcept { return 0; }
struct EmptyOperation {
    std::uint32_t (*volatile call)() noexcept = nothing;
    std::uint32_t run() noexcept { return call(); }
};

// The side under valgrind: every operation through the counted loop.
int measure() {
    const PluginHost host;
    const DirectGenerator generator;
    bool as_expected = true;
    for (const Points points : {Points::None, Points::Given}) {
        for (std::size_t i = 0; i < kCorpus.size(); ++i) {
            ConvertRequest convert(host, kCorpus[i].text, points_of(points));
            if (const std::uint32_t result = convert.run(); result != kCorpus[i].result) {
                std::fprintf(stderr, "%.*s: DeviceConvert answered 0x%08X, the corpus expects 0x%08X\n",
                             static_cast<int>(kCorpus[i].name.size()), kCorpus[i].name.data(), result,
                             kCorpus[i].result);
                as_expected = false;
            }
            count_instructions(convert_label(i, points), convert);
            DirectGenerator::Calls calls(generator, kCorpus[i], points_of(points));
            count_instructions(generator_label(i, points), calls);
        }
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
    double allocations; // per call
    double allocation_budget = 0;
};

// Allocations per call of each operation the gate holds to none, counted in
// this process (not under valgrind).
struct Allocations {
    double convert = 0;
    double check = 0;
    double text = 0;
};

Allocations count_allocations() {
    const PluginHost host;
    Allocations counted;
    for (const Points points : {Points::None, Points::Given}) {
        for (const CorpusRow& row : kCorpus) {
            ConvertRequest convert(host, row.text, points_of(points));
            counted.convert += allocations_per_run(convert, kCountedRuns);
        }
    }
    CheckRequest check(host, kCorpus[kD100Row].text);
    counted.check = allocations_per_run(check, kCountedRuns);
    TextRequest text(host, kD100Record);
    counted.text = allocations_per_run(text, kCountedRuns);
    return counted;
}

int gate(const std::string& program) {
    const InstructionCounts counts =
        run_under_callgrind(KXCPU_BENCH_VALGRIND, program, std::string(kMeasureArgument));
    const Allocations allocations = count_allocations();

    const double loop = counts.at(kLoopLabel);
    const auto cost = [&](const std::string& label) { return counts.at(label) - loop; };

    std::printf("Instructions per call (callgrind, mean of %d calls, the loop's %.0f taken off)\n",
                kCountedRuns, loop);
    std::printf("  %-10s %22s %22s\n", "", "no point count", "point count 10");
    std::printf("  %-10s %7s %7s %7s %7s %7s %7s\n", "text", "kind 0", "gen.", "plug-in", "kind 0", "gen.",
                "plug-in");
    double list_sum = 0;
    for (std::size_t i = 0; i < kCorpus.size(); ++i) {
        std::printf("  %-10.*s", static_cast<int>(kCorpus[i].name.size()), kCorpus[i].name.data());
        for (const Points points : {Points::None, Points::Given}) {
            const double total = cost(convert_label(i, points));
            const double generator = cost(generator_label(i, points));
            std::printf(" %7.0f %7.0f %7.0f", total, generator, total - generator);
        }
        std::printf("\n");
        list_sum += cost(convert_label(i, Points::Given));
    }
    std::printf("  (gen.: the same generator calls made directly; plug-in: the rest)\n");

    const std::vector<Figure> figures = {
        {"DeviceConvert kind 0, D100, no point count", cost(convert_label(kD100Row, Points::None)),
         kBudgets.convert_d100, allocations.convert},
        {"DeviceConvert kind 0, D100, point count 10", cost(convert_label(kD100Row, Points::Given)),
         kBudgets.convert_d100_points, allocations.convert},
        {"DeviceConvert kind 0, the mixed list of 11, point count 10 (mean)", list_sum / kCorpus.size(),
         kBudgets.convert_list_points, allocations.convert},
        {"DeviceCheckConvert, D100, ResultText kept", cost(kCheckLabel), kBudgets.check_d100, allocations.check,
         kBudgets.check_allocations},
        {"DeviceConvert kind 3, the record of D100 to text, string kept", cost(kTextLabel), kBudgets.text_d100,
         allocations.text, kBudgets.text_allocations},
        {"fast reject of #D100", cost(convert_label(kFastRejectRow, Points::None)), kBudgets.fast_reject,
         allocations.convert},
    };
    bool within = true;
    for (const Figure& figure : figures) {
        const bool ok = figure.instructions <= figure.budget && figure.allocations <= figure.allocation_budget;
        within = within && ok;
        std::printf("%s  %s: %.0f instructions (budget %.0f), %.2f allocations (budget %.0f)\n",
                    ok ? "ok  " : "OVER", figure.what.c_str(), figure.instructions, figure.budget,
                    figure.allocations, figure.allocation_budget);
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
