// The child processes kxcpu conform runs its probes in: a program that
// cannot be started is a message that names it as the user wrote it, not an
// exception of another kind nor a handle left open.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "child_process/child_process.hpp"

namespace kx::process {
namespace {

TEST(ChildProcess, WhatCannotBeStartedIsAMessageInUtf8) {
    // A folder that does not exist, with a space and a letter beyond ASCII.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / std::filesystem::path(u8"kxcpu missing \u00fc");
    ChildSpec child;
    child.program = folder / "program.exe";
    child.standard_output = folder / "out.txt";
    child.standard_error = folder / "err.txt";
    for (int attempt = 0; attempt < 3; ++attempt) {  // each failure closes what it opened
        try {
            ChildProcess started(child);
            ADD_FAILURE() << "started a program that does not exist";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("kxcpu missing \xC3\xBC"), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace kx::process
