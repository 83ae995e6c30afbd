#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "system/interruption.hpp"

namespace kxcli::system {
namespace {

volatile sig_atomic_t g_request = 0;

extern "C" void hold_request(int signal) { g_request = signal; }

}  // namespace

void hold_interruptions() {
    struct sigaction action {};
    action.sa_handler = hold_request;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int interruption() noexcept { return g_request; }

void end_as_interrupted(int request) {
    signal(request, SIG_DFL);
    raise(request);
    _exit(128 + request);
}

}  // namespace kxcli::system
