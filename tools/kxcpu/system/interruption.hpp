// A request to end the program (an interrupt, a hang-up, a termination, or
// on Windows a console's Ctrl+C or close), held instead of acted on, so that
// a long run can kill what it started and remove its files first.
// interruption_posix.cpp and interruption_win32.cpp implement it.
#ifndef KXCPU_CLI_INTERRUPTION_HPP
#define KXCPU_CLI_INTERRUPTION_HPP

namespace kxcli::system {

// From here on such requests are held.
void hold_interruptions();
// The request held, 0 when none came.
int interruption() noexcept;
// Ends the program as the request would have ended it.
[[noreturn]] void end_as_interrupted(int request);

}  // namespace kxcli::system

#endif  // KXCPU_CLI_INTERRUPTION_HPP
