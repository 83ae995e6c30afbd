/*
 * Runs a program under callgrind through the shell and turns the dump files it leaves into a map
 * from label to instructions per run. The outer function makes a randomly named temporary folder,
 * hands it to counts_in for the run and the reading, and removes it on success and failure alike.
 * Log and dumps share that folder, so dumps are picked out by file name, and read_dump then tells
 * labelled ones from the rest.
 */
#include "callgrind_counts.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kxbench {
namespace {

constexpr std::string_view kDumpStem = "counts.out";
constexpr std::string_view kLabelLine = "desc: Trigger: Client Request: ";
constexpr std::string_view kSummaryLine = "summary: ";

std::string quoted(const std::string& text) { return '"' + text + '"'; }

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The label and the instruction count of one dump; false for the final dump
// at exit, which has no label.
bool read_dump(const std::filesystem::path& file, std::string& label, double& instructions) {
    std::istringstream lines(contents(file));
    bool labelled = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(kLabelLine)) {
            label = line.substr(kLabelLine.size());
            labelled = true;
        } else if (line.starts_with(kSummaryLine)) {
            // Without a summary line the caller's value stays as it was, the 0 that counts_in
            // sets.
            instructions = std::stod(line.substr(kSummaryLine.size()));
        }
    }
    return labelled;
}

}  // namespace

namespace {

InstructionCounts counts_in(const std::string& valgrind, const std::string& program, const std::string& argument,
                            const std::filesystem::path& folder, double runs) {
    const std::filesystem::path log = folder / "valgrind.log";
    // Collection has to be off at the start because the counted loops toggle it: if it began on,
    // their first toggle would switch it off and the loop would go uncounted.
    const std::string command = quoted(valgrind) + " --tool=callgrind --collect-atstart=no --dump-line=no" +
                                " --callgrind-out-file=" + quoted((folder / kDumpStem).string()) + " " +
                                quoted(program) + " " + quoted(argument) + " > " + quoted(log.string()) + " 2>&1";
    // The log is read into the message here, since the caller deletes the folder before passing
    // the exception on.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the run under callgrind failed:\n" + command + "\n" + contents(log));

    InstructionCounts counts;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.path().filename().string().starts_with(kDumpStem)) continue;
        std::string label;
        double instructions = 0;
        // A dump of 120000 instructions over 200 runs is stored as 600; for a repeated label the
        // last file visited wins.
        if (read_dump(entry.path(), label, instructions)) counts[label] = instructions / runs;
    }
    return counts;
}

}  // namespace

InstructionCounts run_under_callgrind(const std::string& valgrind, const std::string& program,
                                      const std::string& argument, double runs) {
    std::random_device random;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kxcpu-callgrind-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder);
    try {
        InstructionCounts counts = counts_in(valgrind, program, argument, folder, runs);
        std::filesystem::remove_all(folder);
        return counts;
    } catch (...) {
        std::filesystem::remove_all(folder);
        throw;
    }
}

}  // namespace kxbench
