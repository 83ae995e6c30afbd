#include "support/child_process.hpp"

#include <fstream>
#include <iterator>

#include "child_process/child_process.hpp"
#include "support/temp_dir.hpp"

namespace kx::test {
namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const ChildOptions& options) {
    const TempDir files;
    process::ChildSpec child{native_path(program), arguments, options.environment,
                             files.write("stdin", options.standard_input), files.path() / "stdout",
                             files.path() / "stderr", std::nullopt, false};
    const process::ChildEnd end = process::ChildProcess(child).wait();
    ChildResult result;
    // Killed by a signal: 128 + the signal, as a shell shows it; an exception
    // on Windows is its code, as the process's exit code shows it.
    result.exit_status = end.exited || end.code < 0 || end.code > 127 ? end.code : 128 + end.code;
    result.out = read_all(child.standard_output.string());
    result.err = read_all(child.standard_error.string());
    return result;
}

}  // namespace kx::test
