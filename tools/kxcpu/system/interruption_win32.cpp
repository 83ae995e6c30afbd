#include <windows.h>

#include "system/interruption.hpp"

namespace kxcli::system {
namespace {

// The console event plus one: Ctrl+C is 0.
volatile LONG g_request = 0;

BOOL WINAPI hold_request(DWORD event) {
    InterlockedExchange(&g_request, static_cast<LONG>(event) + 1);
    // A closing console ends the process once this returns: give the run
    // the moment it needs to notice.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(2000);
    return TRUE;
}

}  // namespace

void hold_interruptions() { SetConsoleCtrlHandler(hold_request, TRUE); }

int interruption() noexcept { return static_cast<int>(g_request); }

void end_as_interrupted(int) { ExitProcess(0xC000013A); }

}  // namespace kxcli::system
