// A running program's token: random, made at start, carried by what the
// program offers on the clipboard and in drags, so that it takes only its
// own offers of this run as its own (another run's or another program's
// content that looks the same names no item here).
#ifndef APP_PROGRAM_TOKEN_H
#define APP_PROGRAM_TOKEN_H

#include <string>

namespace app {

// 32 hexadecimal digits from the system's random source.
std::string MakeProgramToken();

} // namespace app

#endif
