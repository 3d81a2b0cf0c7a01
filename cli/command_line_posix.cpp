#include "command_line.h"

// Arguments are bytes already, and streams carry bytes unchanged.
std::vector<std::string> command_line(int argc, char **argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}
