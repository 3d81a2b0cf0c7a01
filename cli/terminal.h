// The terminal: where prompts go, typing without echo, its width. One
// implementation per system (terminal_posix.cpp, terminal_win32.cpp).
#ifndef CLI_TERMINAL_H
#define CLI_TERMINAL_H

#include <functional>
#include <string>

// Writes a prompt to the terminal itself, so that it shows even when
// standard error is redirected (standard error when there is none).
void show_prompt(const std::string &prompt);

// Runs read with the echo of standard input off when it is a terminal, and
// turns it back on after; read's result, with its errno.
int with_echo_off(const std::function<int()> &read);

// Columns of the terminal on standard error; 80 when unknown.
int terminal_width();

#endif
