// The program's arguments in UTF-8, and standard streams set up for bytes.
// One implementation per system (command_line_posix.cpp,
// command_line_win32.cpp).
#ifndef CLI_COMMAND_LINE_H
#define CLI_COMMAND_LINE_H

#include <string>
#include <vector>

// The arguments after the program's name.
std::vector<std::string> command_line(int argc, char **argv);

#endif
