/*
 * Answers questions about a path by reading the mount table afresh and finding the entry with the
 * longest matching mount point. Table text runs through parse_mountinfo, which splits each line on
 * spaces before it decodes escapes, so an escaped space cannot break a field apart. drive_root_of
 * and file_system_type each return one field of the entry that entry_holding copies out.
 */
#include "mounts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "host.h"

namespace os {

// mountinfo writes space, tab, newline and backslash as "\ooo".
static std::string unescape_octal(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // The first digit stops at 3 so that the value fits a byte: "\040" gives 4 * 8 = 32, a
        // space, and "\377" gives 255. An incomplete escape is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' &&
            s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out +=
                static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

static std::vector<std::string_view> split_spaces(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// A line: id parent major:minor root mount-point options [optional...] - type source super-options
std::vector<mount_entry> parse_mountinfo(std::string_view text) {
    std::vector<mount_entry> mounts;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        std::vector<std::string_view> f = split_spaces(line);
        size_t dash = 0;
        // Six fixed fields come first and the optional ones vary in number, so the separator is
        // searched for from index 6; dash stays 0 when there is none.
        for (size_t i = 6; i < f.size(); ++i)
            if (f[i] == "-") {
                dash = i;
                break;
            }
        if (dash == 0 || dash + 1 >= f.size())
            continue;
        mount_entry e;
        e.mount_point = unescape_octal(f[4]);
        if (e.mount_point.empty() || e.mount_point[0] != '/')
            continue;
        e.type = unescape_octal(f[dash + 1]);
        e.source = dash + 2 < f.size() ? unescape_octal(f[dash + 2]) : std::string();
        mounts.push_back(std::move(e));
    }
    return mounts;
}

std::vector<mount_entry> read_mounts() {
    std::string text;
    if (os_host.read_text("/proc/self/mountinfo", &text) < 0)
        return {};
    return parse_mountinfo(text);
}

bool path_has_prefix(std::string_view path, std::string_view prefix) {
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.remove_suffix(1);
    // The root needs its own test: in "/home" the character after the prefix is 'h', which the
    // boundary test below would refuse.
    if (prefix == "/")
        return !path.empty() && path[0] == '/';
    if (path.substr(0, prefix.size()) != prefix)
        return false;
    // For prefix "/media/a", path "/media/ab" has 'b' at index 8, not '/', and is refused.
    return path.size() == prefix.size() || path[prefix.size()] == '/';
}

// The result points into mounts and is valid only while that vector is unchanged.
const mount_entry *mount_holding(const std::vector<mount_entry> &mounts, std::string_view path) {
    const mount_entry *best = nullptr;
    for (const mount_entry &m : mounts)
        if (path_has_prefix(path, m.mount_point) &&
            (!best || m.mount_point.size() >= best->mount_point.size()))
            best = &m;
    return best;
}

static std::string real_path(const std::string &path) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf))
        return {};
    return buf;
}

// The mount entry that holds an existing path (links resolved); false with
// errno when there is none.
static bool entry_holding(const std::string &path, mount_entry *out) {
    // Links are resolved first, so a link into another drive is placed by its target.
    std::string real = real_path(path);
    if (real.empty())
        return false;
    std::vector<mount_entry> mounts = read_mounts();
    const mount_entry *m = mount_holding(mounts, real);
    if (!m) {
        errno = ENOENT;
        return false;
    }
    *out = *m;
    return true;
}

std::string drive_root_of(const std::string &path) {
    mount_entry m;
    return entry_holding(path, &m) ? m.mount_point : std::string();
}

std::string file_system_type(const std::string &path) {
    mount_entry m;
    return entry_holding(path, &m) ? m.type : std::string();
}

bool has_4gib_file_limit(std::string_view type) {
    return type == "vfat" || type == "msdos" || type == "fat" || type == "umsdos";
}

} // namespace os
