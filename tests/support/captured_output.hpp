// What the program itself writes to its standard output and standard error
// (file descriptors 1 and 2, C stdio and C++ streams included) while a
// capture is on: for tests that run a command-line program in the test's
// own process. captured_output_posix.cpp implements it; the programs that
// use it (linked with kx::captured_output) run on Linux only.
#ifndef KX_TESTS_SUPPORT_CAPTURED_OUTPUT_HPP
#define KX_TESTS_SUPPORT_CAPTURED_OUTPUT_HPP

#include <memory>
#include <string>

namespace kx::test {

struct Written {
    std::string out;
    std::string err;
};

class CapturedOutput {
public:
    // Starts the capture; throws std::runtime_error when it cannot.
    CapturedOutput();
    // Ends it, if finish() has not.
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Ends the capture and answers what was written; the streams' error
    // flags are cleared.
    Written finish();

private:
    struct Files;
    std::unique_ptr<Files> files_;
};

}  // namespace kx::test

#endif  // KX_TESTS_SUPPORT_CAPTURED_OUTPUT_HPP
