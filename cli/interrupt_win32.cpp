// Ctrl-C, Ctrl-Break and the console closing, on Windows: the console's
// control handler runs on a thread of its own and sets the flag. A second
// one ends the program at once.
#include <windows.h>

#include <atomic>

#include "interrupt.h"

namespace {

std::atomic<bool> stop_requested{false};

BOOL WINAPI on_control(DWORD) {
    if (stop_requested.exchange(true))
        ExitProcess(130);
    return TRUE;
}

} // namespace

void install_interrupt_handlers() {
    SetConsoleCtrlHandler(on_control, TRUE);
}

bool interrupted() {
    return stop_requested.load();
}
