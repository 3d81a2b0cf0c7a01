// Vault path handling, listings and the recursive walk.
#include "vault_tree.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <set>

#include "fs/fs.h"
#include "fs/fs_format.h"
#include "names.h"
#include "platform/os/file_names.h"
#include "report.h"

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The format's order; names equal apart from case in byte order.
bool name_less(const vault_entry &a, const vault_entry &b) {
    // Names that compare equal end up side by side, which the neighbour check in list_folder
    // relies on. The byte-order fallback gives such names a fixed order between listings.
    int c = fs_name_compare(a.name, b.name);
    return c != 0 ? c < 0 : a.name < b.name;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Whether in[i] is a backslash that starts an escape "\\xNN" rather than
// separates folders.
bool escape_at(std::string_view in, size_t i) {
    // The length test comes first, so a cut-off escape at the end of the input is never read past.
    // "a\x41" holds an escape, while in "a\xyz" the backslash separates "a" from "xyz".
    return in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x' && hex_digit(in[i + 2]) >= 0 &&
           hex_digit(in[i + 3]) >= 0;
}

// Undoes the escapes of one component; false when one would make a
// separator or a NUL, which no component can hold.
bool unescape(std::string_view part, std::string &out) {
    out.clear();
    for (size_t i = 0; i < part.size(); i++) {
        if (!escape_at(part, i)) {
            out += part[i];
            continue;
        }
        // For "\x41" this is 4 * 16 + 1 = 65, the letter A; "\x2f" gives 47, a slash, and is
        // refused below.
        char c = static_cast<char>(hex_digit(part[i + 2]) * 16 + hex_digit(part[i + 3]));
        if (c == '/' || c == '\\' || c == '\0')
            return false;
        out += c;
        // Together with the loop's own step this passes the four characters of the escape.
        i += 3;
    }
    return true;
}

} // namespace

const char *const too_deep_reason =
    "what it holds lies deeper than 256 folder levels, which the tool does not add, list or save";
const char *const too_long_reason = "the name is longer than 255 bytes, which no computer file "
                                    "system takes: it could not be saved under its name";

// Returns nullptr when path can be made. The name is tested before the depth, so a path that fails
// both gets the reason about its name.
const char *unmakeable_reason(const std::string &path) {
    std::string base = base_of(path);
    if (const char *why = fs_name_unstorable(base))
        return why;
    if (base.size() > FS_NAME_MAX_BYTES)
        return too_long_reason;
    if (depth_of(path) > max_vault_depth)
        return "it would lie deeper than 256 folder levels, which the tool does not list or save";
    return nullptr;
}

// Expects a normalized path: "" is 0, "a" is 1 and "a/b" is 2, but a trailing slash would count as
// one more level.
int depth_of(const std::string &path) {
    return path.empty() ? 0 : static_cast<int>(std::count(path.begin(), path.end(), '/')) + 1;
}

// Splits at separators first and unescapes each part afterwards, so an escaped spelling of ".."
// still acts as "..". On false, out is left as it was; since the parts are copies, in may even
// view out itself.
bool normalize_vault_path(std::string_view in, std::string &out) {
    std::vector<std::string> parts;
    size_t i = 0;
    // The end position itself is allowed, so empty input or a trailing separator gives one last
    // empty part, which is dropped. After the last part i becomes size + 1 and the loop ends.
    while (i <= in.size()) {
        size_t j = i;
        while (j < in.size() && in[j] != '/' && (in[j] != '\\' || escape_at(in, j)))
            j += escape_at(in, j) ? 4 : 1;
        std::string_view raw = in.substr(i, j - i);
        std::string part;
        if (!unescape(raw, part))
            return false;
        if (part == "..") {
            // Climbing above the root is refused, not ignored: "a/../b" becomes "b", while
            // "a/../../b" fails.
            if (parts.empty())
                return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    out.clear();
    for (const std::string &p : parts) {
        if (!out.empty())
            out += '/';
        out += p;
    }
    return true;
}

std::string join_vault_path(const std::string &folder, const std::string &name) {
    return folder.empty() ? name : folder + "/" + name;
}

std::string parent_of(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string base_of(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string shown(const std::string &path) {
    return path.empty() ? "/" : path;
}

bool same_name(std::string_view a, std::string_view b) {
    return fs_names_equal(a, b);
}

bool is_same_or_below(const std::string &folder, const std::string &path) {
    if (folder.empty())
        return true;
    if (path.size() < folder.size() || !same_name(path.substr(0, folder.size()), folder))
        return false;
    // The match must end at a component boundary, otherwise "ab" would count as lying below "a".
    return path.size() == folder.size() || path[folder.size()] == '/';
}

int list_folder(const std::string &path, std::vector<vault_entry> &out) {
    out.clear();
    fs_dir *dir = fs_opendir(path.c_str());
    if (!dir)
        return -1;
    while (fs_dirent *d = fs_readdir(dir)) {
        vault_entry e;
        // The bound covers a name that fills the whole array without a closing NUL.
        e.name.assign(d->name, strnlen(d->name, sizeof d->name));
        e.folder = d->type == FS_DIRENT_DIR;
        e.size = d->size;
        e.time = d->time;
        out.push_back(std::move(e));
    }
    fs_closedir(dir);
    std::sort(out.begin(), out.end(), name_less);
    // Comparing neighbours is enough after the sort. In a run of three equal names the middle one
    // is in both pairs, so all three are marked.
    for (size_t i = 1; i < out.size(); i++) {
        if (same_name(out[i - 1].name, out[i].name))
            out[i - 1].ambiguous = out[i].ambiguous = true;
    }
    return 0;
}

// Looks the name up in a full listing of the parent, so each call costs one listing. Of several
// equal names the first in sort order is returned, with its ambiguous mark set. The root has no
// entry of its own, so one is made up for it.
int stat_entry(const std::string &path, vault_entry &out) {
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

using folder_id = std::array<uint8_t, 20>;

struct walker {
    const std::function<bool(const std::string &, const vault_entry &)> &visit;
    const std::function<void(const std::string &, const std::string &)> &on_error;
    // Kept for the whole walk, not just the current branch, so a folder reached from two different
    // parents is also entered only once.
    std::set<folder_id> seen; // the folder indexes met so far

    // Whether the folder entry at path may be gone into: it names a folder
    // index not met before (a loop would otherwise be found only by depth,
    // after hundreds of levels had been written out).
    bool first_visit(const std::string &path) {
        folder_id id;
        if (fs_folder_id(path.c_str(), id.data()) < 0)
            return true; // listing it fails and says why
        if (seen.insert(id).second)
            return true;
        on_error(path, "names a folder met before in this walk (a loop or a doubled entry: "
                       "the vault is damaged); left out");
        return false;
    }

    void walk(const std::string &folder) {
        std::vector<vault_entry> entries;
        if (list_folder(folder, entries) < 0) {
            on_error(folder, "cannot list: " + vault_reason(errno));
            return;
        }
        // Entries here would lie one level past the limit. An empty folder at the limit is fine
        // and passes without an error.
        if (!entries.empty() && depth_of(folder) >= max_vault_depth) {
            on_error(folder, too_deep_reason);
            return;
        }
        for (const vault_entry &e : entries) {
            std::string path = join_vault_path(folder, e.name);
            // A name like ".." or "a/b" would lead the walk somewhere else:
            // the visitor sees it (and refuses it) but the walk stays out.
            bool enterable = e.folder && !os::unsafe_name_reason(e.name);
            // Tested before visit, so a repeated folder is reported through on_error and never
            // reaches the visitor.
            if (enterable && !first_visit(path))
                continue;
            // The visitor sees a folder before its contents and can return false to skip them. For
            // an entry that cannot be entered its answer has no effect.
            if (visit(path, e) && enterable)
                walk(path);
        }
    }
};

} // namespace

void walk_folder(const std::string &folder,
                 const std::function<bool(const std::string &, const vault_entry &)> &visit,
                 const std::function<void(const std::string &, const std::string &)> &on_error) {
    walker w{visit, on_error, {}};
    folder_id id;
    // The starting folder is recorded too, so an entry leading back to it is caught at once.
    if (fs_folder_id(folder.c_str(), id.data()) == 0)
        w.seen.insert(id);
    w.walk(folder);
}
