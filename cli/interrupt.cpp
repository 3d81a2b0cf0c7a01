// Signal handlers that turn SIGINT, SIGTERM and SIGHUP into a flag.
#include "interrupt.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile sig_atomic_t stop_requested = 0;

extern "C" void on_signal(int sig) {
    if (stop_requested) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    stop_requested = 1;
}

} // namespace

void install_interrupt_handlers() {
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

bool interrupted() {
    return stop_requested != 0;
}
