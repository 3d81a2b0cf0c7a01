// Name checks and escaping.
#include "names.h"

#include <cstdio>

const char *unsafe_name_reason(std::string_view name)
{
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

const char *unstorable_name_reason(std::string_view name)
{
    if (name.find('?') != std::string_view::npos)
        return "names with '?' cannot be stored in the vault";
    if (name.find('\\') != std::string_view::npos)
        return "names with '\\' cannot be stored in the vault";
    return nullptr;
}

std::string printable(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
