// The terminal on Windows: the console.
#include <windows.h>

#include <cerrno>
#include <unistd.h>

#include "terminal.h"

// The console's own output (CONOUT$) even when standard error is
// redirected, as /dev/tty is on POSIX systems.
void show_prompt(const std::string &prompt) {
    HANDLE con = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (con == INVALID_HANDLE_VALUE) {
        ssize_t ignored = write(STDERR_FILENO, prompt.data(), prompt.size());
        (void)ignored;
        return;
    }
    DWORD written;
    WriteFile(con, prompt.data(), static_cast<DWORD>(prompt.size()), &written, nullptr);
    CloseHandle(con);
}

// ENABLE_ECHO_INPUT off; the line end the user types is not echoed either,
// so it is written once the line is read (what ECHONL does on POSIX).
int with_echo_off(const std::function<int()> &read) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved;
    bool console = GetConsoleMode(in, &saved);
    if (console)
        SetConsoleMode(in, saved & ~DWORD(ENABLE_ECHO_INPUT));
    int r = read();
    int err = errno;
    if (console) {
        SetConsoleMode(in, saved);
        show_prompt("\n");
    }
    errno = err;
    return r;
}

int terminal_width() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        int w = info.srWindow.Right - info.srWindow.Left + 1;
        if (w >= 20)
            return w;
    }
    return 80;
}
