#include "platform/os/file_names.h"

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

} // namespace os
