// Standard output written byte for byte: no line-end translation, so that a
// test can compare what a child process printed with what it expects.
#ifndef KX_TESTS_PLATFORM_BINARY_STDOUT_HPP
#define KX_TESTS_PLATFORM_BINARY_STDOUT_HPP

namespace kx::test {

void make_stdout_binary();

}  // namespace kx::test

#endif  // KX_TESTS_PLATFORM_BINARY_STDOUT_HPP
