// JSON string escaping with UTF-8 validation.
#include "json.h"

#include <cstdio>

#include "text/utf8.h"

std::string json_string(std::string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = utf8::sequence_at(s, i);
        if (n == 0) {
            // Each invalid byte gets a mark of its own and only that byte is skipped, so a valid
            // sequence right after it is still found.
            out += "\xEF\xBF\xBD";
            i++;
            continue;
        }
        if (n > 1) {
            out.append(s.substr(i, n));
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
        i += n;
    }
    return out + "\"";
}
