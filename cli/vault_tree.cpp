// Vault path handling, listings and the recursive walk.
#include "vault_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fs/fs.h"
#include "names.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool name_less(const vault_entry &a, const vault_entry &b)
{
    size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; i++) {
        char x = lower(a.name[i]), y = lower(b.name[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    return a.name < b.name;
}

} // namespace

bool normalize_vault_path(std::string_view in, std::string &out)
{
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i <= in.size()) {
        size_t j = in.find_first_of("/\\", i);
        if (j == std::string_view::npos)
            j = in.size();
        std::string_view part = in.substr(i, j - i);
        if (part == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    out.clear();
    for (std::string_view p : parts) {
        if (!out.empty())
            out += '/';
        out += p;
    }
    return true;
}

std::string join_vault_path(const std::string &folder, const std::string &name)
{
    return folder.empty() ? name : folder + "/" + name;
}

std::string parent_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string base_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string shown(const std::string &path) { return path.empty() ? "/" : path; }

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool is_same_or_below(const std::string &folder, const std::string &path)
{
    if (folder.empty())
        return true;
    if (path.size() < folder.size() || !same_name(path.substr(0, folder.size()), folder))
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

int list_folder(const std::string &path, std::vector<vault_entry> &out)
{
    out.clear();
    fs_dir *dir = fs_opendir(path.c_str());
    if (!dir)
        return -1;
    while (fs_dirent *d = fs_readdir(dir)) {
        vault_entry e;
        e.name.assign(d->name, strnlen(d->name, sizeof d->name));
        e.folder = d->type == FS_DIRENT_DIR;
        e.size = d->size;
        e.time = d->time;
        out.push_back(std::move(e));
    }
    fs_closedir(dir);
    std::sort(out.begin(), out.end(), name_less);
    return 0;
}

int stat_entry(const std::string &path, vault_entry &out)
{
    if (path.empty()) {
        out = vault_entry{};
        out.folder = true;
        return 0;
    }
    std::vector<vault_entry> siblings;
    if (list_folder(parent_of(path), siblings) < 0)
        return -1;
    std::string base = base_of(path);
    for (const vault_entry &e : siblings) {
        if (same_name(e.name, base)) {
            out = e;
            return 0;
        }
    }
    errno = ENOENT;
    return -1;
}

namespace {

// Deeper than any real tree; a damaged or hostile vault whose folder entry
// names an ancestor's index would otherwise be walked for ever.
constexpr int max_depth = 256;

void walk(const std::string &folder, int depth,
          const std::function<void(const std::string &, const vault_entry &)> &visit,
          const std::function<void(const std::string &, int)> &on_error)
{
    if (depth > max_depth) {
        on_error(folder, ELOOP);
        return;
    }
    std::vector<vault_entry> entries;
    if (list_folder(folder, entries) < 0) {
        on_error(folder, errno);
        return;
    }
    for (const vault_entry &e : entries) {
        std::string path = join_vault_path(folder, e.name);
        visit(path, e);
        // A name like ".." would lead the walk somewhere else: the visitor
        // has seen it and refuses it; do not descend.
        if (e.folder && !unsafe_name_reason(e.name))
            walk(path, depth + 1, visit, on_error);
    }
}

} // namespace

void walk_folder(const std::string &folder,
                 const std::function<void(const std::string &, const vault_entry &)> &visit,
                 const std::function<void(const std::string &, int)> &on_error)
{
    walk(folder, 0, visit, on_error);
}
