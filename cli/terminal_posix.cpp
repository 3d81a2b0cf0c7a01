// The terminal on POSIX systems.
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "terminal.h"

// Where the prompt is written: the terminal itself, so that it shows even
// when standard error is redirected.
void show_prompt(const std::string &prompt) {
    int fd = open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY);
    int target = fd >= 0 ? fd : STDERR_FILENO;
    ssize_t ignored = write(target, prompt.data(), prompt.size());
    (void)ignored;
    if (fd >= 0)
        close(fd);
}

int with_echo_off(const std::function<int()> &read) {
    struct termios saved, quiet;
    bool have_termios = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (have_termios) {
        quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    int r = read();
    int err = errno;
    if (have_termios)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    errno = err;
    return r;
}

int terminal_width() {
    struct winsize ws;
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 20)
        return ws.ws_col;
    return 80;
}
