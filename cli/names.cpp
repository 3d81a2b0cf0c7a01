// Printing names.
#include "names.h"

#include <cstdio>

#include "text/utf8.h"

// Copies valid UTF-8 sequences whole and replaces one byte at a time where it must escape; a
// backslash becomes \x5c, so it cannot be mistaken for the start of an escape.
std::string printable(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        auto c = static_cast<unsigned char>(name[i]);
        size_t n = utf8::sequence_at(name, i);
        if (n == 0 || c < 0x20 || c == 0x7f || c == '\\') {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
            i++;
        } else {
            out.append(name.substr(i, n));
            i += n;
        }
    }
    return out;
}
