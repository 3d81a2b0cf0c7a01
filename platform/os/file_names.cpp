#include "platform/os/file_names.h"

#include <cstddef>
#include <cstdint>

namespace os {

const char *unsafe_name_reason(std::string_view name) {
    if (name.empty())
        return "the name is empty";
    if (name == "." || name == "..")
        return "the name is '.' or '..'";
    if (name.find('/') != std::string_view::npos)
        return "the name contains '/'";
    if (name.find('\\') != std::string_view::npos)
        return "the name contains '\\'";
    if (name.find('\0') != std::string_view::npos)
        return "the name contains a NUL character";
    return nullptr;
}

bool valid_utf8(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        unsigned c = byte(i);
        size_t extra;
        uint32_t cp, min;
        if (c < 0x80) {
            i++;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; k++) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace os
