// The record of a designation the test expects to parse.
#ifndef KX_TESTS_CODEGEN_PARSED_DESIGNATION_HPP
#define KX_TESTS_CODEGEN_PARSED_DESIGNATION_HPP

#include <gtest/gtest.h>

#include "designation_parser.hpp"
#include "record_support.hpp"

namespace kx::codegen::test {

inline EDevCode parsed(const char* text) {
    EDevCode r{};
    EXPECT_EQ(parse_designation(u16(text), r), 0u) << text;
    return r;
}

}  // namespace kx::codegen::test

#endif  // KX_TESTS_CODEGEN_PARSED_DESIGNATION_HPP
