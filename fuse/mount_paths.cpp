/*
 * Works on vault paths purely as text, without state or file access. Comparisons and inode numbers
 * rest on the vault's own name folding, so the spellings of one entry agree. The other functions
 * expect paths in the form vault_path_of returns, without outer slashes.
 */
#include "mount_paths.h"

#include <cerrno>

#include "fs/fs_format.h"
#include "text/utf8.h"

namespace vault_fs {

std::string vault_path_of(std::string_view mount_path) {
    while (!mount_path.empty() && mount_path.front() == '/')
        mount_path.remove_prefix(1);
    while (!mount_path.empty() && mount_path.back() == '/')
        mount_path.remove_suffix(1);
    return std::string(mount_path);
}

std::string parent_of(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string_view base_of(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int path_limit_error(std::string_view path, int max_depth) {
    int depth = 0;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        // Depth is raised before it is compared: with max_depth 2, "a/b" passes and "a/b/c" fails
        // at "c".
        if (name.size() > FS_NAME_MAX_BYTES || ++depth > max_depth)
            return ENAMETOOLONG;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return 0;
}

int storable_name_error(std::string_view name) {
    if (fs_name_unstorable(name) || !utf8::valid(name))
        return EINVAL;
    return 0;
}

std::string entry_key(std::string_view path) {
    return fs_name_key(path);
}

bool same_entry(std::string_view a, std::string_view b) {
    return fs_names_equal(a, b);
}

bool is_same_or_below(std::string_view folder, std::string_view path) {
    if (folder.empty())
        return true;
    if (path.size() < folder.size() || !fs_names_equal(path.substr(0, folder.size()), folder))
        return false;
    // A matching prefix is not enough, the next byte must be a separator: "Docs2/a" begins with
    // "Docs" but does not lie below it.
    return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string rebase(std::string_view path, std::string_view from, std::string_view to) {
    // Only the length of from is used, so its letter case may differ from path's: "Docs/a" moved
    // from "docs" to "New" gives "New/a".
    return std::string(to) + std::string(path.substr(from.size()));
}

uint64_t inode_of(std::string_view path) {
    if (path.empty())
        return 1;
    // FNV-1a over the folded spelling: a rename gives a new number, which
    // the kernel learns with the rename itself.
    uint64_t h = 14695981039346656037ull;
    for (char c : entry_key(path)) {
        // Without the cast, a byte above 127 would be sign-extended where char is signed and flip
        // the upper bits of h too.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // Hashes 0 and 1 become 2 and 3, clear of the root's number.
    return h < 2 ? h + 2 : h;
}

} // namespace vault_fs
