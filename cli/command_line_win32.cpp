// The command line on Windows: argv of the C library is in the ANSI code
// page, so the arguments are taken again from the UTF-16 command line.
// Standard streams are switched to binary mode (cat writes a file byte for
// byte; a password read from standard input keeps its bytes), and the
// console shows UTF-8.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "command_line.h"

std::vector<std::string> command_line(int argc, char **argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    int n = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!wide)
        return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < n; i++)
        args.push_back(wide_to_utf8(wide[i]));
    LocalFree(wide);
    return args;
}
