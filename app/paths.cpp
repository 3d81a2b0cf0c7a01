/*
 * Splits, joins and compares paths purely as text; nothing here looks at a disk or a vault. The
 * comparisons break both paths into components first, so doubled, trailing and differing
 * separators drop out. "." and ".." are ordinary components and are not resolved.
 */
#include "paths.h"

#include "fs/fs_format.h"

namespace app {

static bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

static size_t LastSeparator(std::string_view path) {
    return path.find_last_of("/\\");
}

// An empty dir still gets the separator: "" and "a" give "/a", an absolute path.
std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (out.empty() || !IsSeparator(out.back()))
        out += '/';
    out += name;
    return out;
}

std::string PathFileName(std::string_view path) {
    size_t sep = LastSeparator(path);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

// A path directly under the root loses the root too: "/a" gives "", just as "a" does.
std::string PathParent(std::string_view path) {
    size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep));
}

// Searching the file name alone keeps a dot in a folder out of it: "a.b/c" gives "". A leading dot
// counts, so ".x" gives ".x".
std::string PathExtension(std::string_view path) {
    std::string name = PathFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The parts are views into path's own characters, so that text must outlive them.
std::vector<std::string_view> PathComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i]))
            ++i;
        size_t start = i;
        while (i < path.size() && !IsSeparator(path[i]))
            ++i;
        if (i > start)
            parts.push_back(path.substr(start, i - start));
    }
    return parts;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return fs_names_equal(a, b);
}

static bool SameComponent(std::string_view a, std::string_view b, bool fold_case) {
    return fold_case ? EqualIgnoringAsciiCase(a, b) : a == b;
}

// An absolute computer path keeps its leading separator as a difference:
// "/a" and "a" are not the same path.
static bool IsAbsolute(std::string_view p) {
    return !p.empty() && IsSeparator(p[0]);
}

int IsSamePath(std::string_view a, std::string_view b) {
    if (IsAbsolute(a) != IsAbsolute(b))
        return 1;
    std::vector<std::string_view> x = PathComponents(a), y = PathComponents(b);
    if (x.size() != y.size())
        return 1;
    for (size_t i = 0; i < x.size(); ++i)
        if (!SameComponent(x[i], y[i], false))
            return 1;
    return 0;
}

bool IsPathAtOrBelow(std::string_view inner, std::string_view outer, bool fold_case) {
    if (IsAbsolute(inner) != IsAbsolute(outer))
        return false;
    // Whole components are compared, so "ab" is not below "a". An outer of "/" has no components
    // and holds every absolute path.
    std::vector<std::string_view> x = PathComponents(inner), y = PathComponents(outer);
    if (x.size() < y.size())
        return false;
    for (size_t i = 0; i < y.size(); ++i)
        if (!SameComponent(x[i], y[i], fold_case))
            return false;
    return true;
}

} // namespace app
