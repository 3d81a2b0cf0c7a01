#include "program_token.h"

#include <random>

namespace app {

std::string MakeProgramToken() {
    // random_device reads the system's random source on Linux.
    std::random_device random;
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 4; ++i) { // 128 bits
        unsigned word = random();
        for (int j = 0; j < 4; ++j, word >>= 8) {
            token += kHex[(word >> 4) & 15];
            token += kHex[word & 15];
        }
    }
    return token;
}

} // namespace app
