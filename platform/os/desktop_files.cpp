/*
 * Turns paths into percent-encoded file addresses and back, and reads or writes the clipboard
 * texts that carry them. Incoming text is split into lines, each line is trimmed, and
 * PathOfFileUri decides whether it names a local file; a line it refuses is dropped without
 * failing the rest. ReadDesktopFiles picks the format from the offered targets and fetches content
 * through the caller's callback. Nothing here keeps state, and the line helpers return views, so
 * the text they were given must outlive them.
 */
#include "desktop_files.h"

#include <algorithm>

using namespace os;

namespace os {

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Returns -1 for a character that is no hex digit, which PathOfFileUri takes as a bad escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Folds only text to lower case, and only ASCII letters, so prefix must be given in lower case or
// it never matches.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The lines of a text, without their CR LF or LF.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // A final line break adds no empty line: "a\r\nb\n" gives "a" and "b". Blank lines in the
    // middle are kept as empty views.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Trailing NULs go too, so content sent with its C terminator still compares equal to "copy"
    // or "1".
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string> PathsOfLines(const std::vector<std::string_view> &lines) {
    std::vector<std::string> paths;
    for (std::string_view line : lines) {
        line = Trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (std::optional<std::string> path = PathOfFileUri(line))
            paths.push_back(std::move(*path));
    }
    return paths;
}

bool Has(const std::vector<std::string> &targets, std::string_view target) {
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

} // namespace

std::string FileUriOf(std::string_view path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char ch : path) {
        // The byte must be unsigned before the shift: 0xC3 gives digits 12 and 3, "%C3", where a
        // negative char would index outside kHex.
        auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c) || c == '/') {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

std::optional<std::string> PathOfFileUri(std::string_view uri) {
    if (!StartsWithNoCase(uri, "file://"))
        return std::nullopt;
    std::string_view rest = uri.substr(7);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    std::string_view host = rest.substr(0, slash);
    // Another computer's file is not one of ours.
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost")))
        return std::nullopt;
    // Starts at the slash, so the decoded path is absolute. The checks below see the text still
    // encoded: a '?' in a name passes when written "%3F".
    std::string_view encoded = rest.substr(slash);
    // A query or fragment is no part of a file's name.
    if (encoded.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    // A NUL would end the path where the system reads it: another file.
    if (encoded.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string path;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            path += encoded[i];
            continue;
        }
        // Both digits must lie inside the text: in "/a%20" the '%' is at 2 and 4 is below the size
        // 5, while "/a%2" is refused.
        if (i + 2 >= encoded.size())
            return std::nullopt;
        int hi = HexValue(encoded[i + 1]), lo = HexValue(encoded[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        char c = static_cast<char>(hi * 16 + lo);
        // A separator or NUL inside one name would change what is named.
        if (c == '/' || c == '\0')
            return std::nullopt;
        path += c;
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    // A folder's address may end in '/'; its path does not.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::vector<std::string> PathsOfUriList(std::string_view text) {
    return PathsOfLines(Lines(text));
}

std::string UriListOf(const std::vector<std::string> &paths) {
    std::string text;
    for (const std::string &p : paths)
        text += FileUriOf(p) + "\r\n";
    return text;
}

std::string CopiedFilesOf(bool cut, const std::vector<std::string> &paths) {
    std::string text = cut ? "cut" : "copy";
    // The break goes before each address, so the text ends without one, unlike a uri-list.
    for (const std::string &p : paths)
        text += "\n" + FileUriOf(p);
    return text;
}

bool OffersDesktopFiles(const std::vector<std::string> &targets) {
    return Has(targets, kCopiedFilesTarget) ||
           (Has(targets, kUriListTarget) && Has(targets, kKdeCutTarget));
}

std::optional<DesktopFiles> ReadDesktopFiles(const std::vector<std::string> &targets,
                                             const ReadTarget &read) {
    // The copied-files target wins when both forms are offered. If its content is missing or its
    // statement unknown, the result is nothing, with no fallback to the uri-list.
    if (Has(targets, kCopiedFilesTarget)) {
        std::optional<std::string> text = read(kCopiedFilesTarget);
        if (!text)
            return std::nullopt;
        std::vector<std::string_view> lines = Lines(*text);
        if (lines.empty())
            return std::nullopt;
        std::string_view statement = Trimmed(lines.front());
        if (statement != "copy" && statement != "cut")
            return std::nullopt;
        lines.erase(lines.begin());
        // The list may be empty when no line named a local file; callers still get a value then,
        // not nullopt.
        return DesktopFiles{statement == "cut", PathsOfLines(lines)};
    }
    if (Has(targets, kUriListTarget) && Has(targets, kKdeCutTarget)) {
        std::optional<std::string> list = read(kUriListTarget);
        if (!list)
            return std::nullopt;
        std::optional<std::string> marker = read(kKdeCutTarget);
        // A marker that cannot be read, or holds anything but "1", counts as a copy.
        bool cut = marker && Trimmed(*marker) == "1";
        return DesktopFiles{cut, PathsOfUriList(*list)};
    }
    return std::nullopt;
}

} // namespace os
