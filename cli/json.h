// Writing JSON strings.
#ifndef CLI_JSON_H
#define CLI_JSON_H

#include <string>
#include <string_view>

// s as a JSON string literal with quotes. Bytes that are not valid UTF-8
// become U+FFFD, so the output is always valid JSON.
std::string json_string(std::string_view s);

#endif
