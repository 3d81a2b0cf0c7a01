// Reading the configuration file: sections, entries, comments and the
// events a rewrite needs to keep the rest of the file byte for byte.
//
// Syntax: "[section]", "[section.sub]" or '[section "Sub"]' headers; entries
// "name = value" or a bare "name" (no value); '#' and ';' comments. Section
// and entry names are lower-cased; a quoted subsection keeps its case. A
// byte-order mark at the start is skipped, CR LF reads as LF, and the end of
// the file reads as a final LF. A syntax error ends the parse quietly: what
// was read before it stands.
#ifndef FS_CONFIG_PARSE_H
#define FS_CONFIG_PARSE_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class config_event { none, section, entry, whitespace, comment, eof, error };

struct config_parser_hooks {
    // An entry: its full key ("section.name" or "section.Sub.name") and its
    // value (nullopt for a bare name). A negative result fails the parse.
    std::function<int(const std::string &key, const std::optional<std::string> &value)> entry;
    // An event ends: its type and byte range [begin, end). For a section,
    // `prefix` is the header's full name with its final '.', and
    // `quoted` tells whether it came from the quoted form.
    std::function<int(config_event type, size_t begin, size_t end, const std::string &prefix,
                      bool quoted)>
        event;
};

// 0, or -1 when a hook failed.
int config_parse(std::string_view text, const config_parser_hooks &hooks);

#endif
