/*
 * Parses the text of one language into a map from key to unescaped text, and answers lookups from
 * that map. Reading a file only adds the bytes and the path in front of an error; the checks are
 * all in the parse from text. That parse stops at the first bad line, so a caller gets a complete
 * table or nullopt, never part of one. A separate function lists the printf conversions of a text,
 * so that the same entry can be compared between tables.
 */
#include "string_table.h"

#include <fstream>
#include <sstream>

#include "platform/os/file_names.h"
#include "text/utf8.h"

namespace mac {

static bool fail(std::string *error, size_t line, const std::string &why) {
    if (error)
        *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

// Replaces the escapes of one text; false when one is not known.
static bool unescape(std::string_view in, std::string *out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out->push_back(in[i]);
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the text has none
        // and is refused.
        if (++i == in.size())
            return false;
        switch (in[i]) {
        case 'n':
            out->push_back('\n');
            break;
        case 't':
            out->push_back('\t');
            break;
        case '\\':
            out->push_back('\\');
            break;
        default:
            return false;
        }
    }
    return true;
}

std::optional<StringTable> StringTable::fromText(std::string_view text, std::string *error) {
    if (!utf8::valid(text)) {
        fail(error, 0, "not UTF-8");
        return std::nullopt;
    }
    StringTable table;
    size_t number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its line feed. end is npos then, and npos + 1 would wrap to 0 and
        // read the same line for ever, so the rest is emptied instead.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab = line.find('\t');
        // A tab in the first column would mean an empty key. An empty text after the tab is
        // accepted.
        if (tab == std::string_view::npos || tab == 0) {
            fail(error, number, "no key and tab");
            return std::nullopt;
        }
        std::string_view key = line.substr(0, tab);
        if (key.find(' ') != std::string_view::npos || line.find('\r') != std::string_view::npos) {
            fail(error, number, "a space in the key or a carriage return");
            return std::nullopt;
        }
        std::string value;
        if (!unescape(line.substr(tab + 1), &value)) {
            fail(error, number, "an unknown backslash escape");
            return std::nullopt;
        }
        // emplace leaves an existing entry alone and reports false, which is how a repeated key is
        // noticed.
        if (!table.entries_.emplace(std::string(key), std::move(value)).second) {
            fail(error, number, "the key " + std::string(key) + " again");
            return std::nullopt;
        }
    }
    return table;
}

std::optional<StringTable> StringTable::fromFile(const std::string &path, std::string *error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string why;
    auto table = fromText(bytes.str(), &why);
    if (!table && error)
        *error = path + ": " + why;
    return table;
}

const std::string *StringTable::find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> printfConversions(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        // Skips flags, width and precision, then length letters: "%.2f" and "%ld" come out whole.
        // '*' is not among them, so "%*d" gives "%?".
        j = text.find_first_not_of("-+ #0123456789.", j);
        while (j != std::string_view::npos && j < text.size() &&
               std::string_view("hlLqjzt").find(text[j]) != std::string_view::npos)
            ++j;
        if (j == std::string_view::npos || j >= text.size() ||
            std::string_view("diouxXeEfFgGaAcsp").find(text[j]) == std::string_view::npos) {
            // i stays on the '%', so the scan goes on right behind it: "100% %s" gives "%?" and
            // then "%s".
            out.push_back("%?");
            continue;
        }
        out.emplace_back(text.substr(i, j - i + 1));
        i = j;
    }
    return out;
}

} // namespace mac
