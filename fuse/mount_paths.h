// From the paths the kernel hands the mount ("/Docs/notes.md") to vault
// paths ("Docs/notes.md"), and the rules of the vault's names seen from
// there: which names may be created, when two paths name the same entry
// (letter case is ignored, as the vault ignores it), what lies below a
// folder.
//
// Invariant: a vault path has no leading '/', "" is the root, and its
// components are separated by single '/' (the kernel never sends "." or
// ".." components or doubled separators).
#ifndef FUSE_MOUNT_PATHS_H
#define FUSE_MOUNT_PATHS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "fs/fs_format.h"

namespace vault_fs {

// The vault path of a path given by the kernel.
std::string vault_path_of(std::string_view mount_path);

// The folder holding a vault path ("" for an entry of the root) and its
// last component.
std::string parent_of(std::string_view path);
std::string_view base_of(std::string_view path);

// 0 when name can be stored as an entry of a vault folder; EINVAL when the
// vault cannot hold it (empty, ".", "..", '/', '\', '?', NUL) or it is not
// UTF-8, the encoding every program reading the vault expects.
int storable_name_error(std::string_view name);

// 0 when every component of the vault path fits FS_NAME_MAX_BYTES (what a
// folder of the computer takes, so that every entry made through the mount
// can be saved out again; statfs advertises it) and the path has at most
// max_depth components (the tool's deepest level, which
// its listing and saving stop at); ENAMETOOLONG otherwise.
int path_limit_error(std::string_view path, int max_depth);

// The key under which two paths are one entry: ASCII letters folded to
// lower case, nothing else changed (as the vault compares names).
std::string entry_key(std::string_view path);
bool same_entry(std::string_view a, std::string_view b);

// True when path is folder itself or lies below it (letter case ignored).
bool is_same_or_below(std::string_view folder, std::string_view path);

// path with its leading folder `from` replaced by `to`; path must be from
// itself or below it.
std::string rebase(std::string_view path, std::string_view from, std::string_view to);

// A stable inode number for an entry: the same for every spelling of it,
// never 0 or 1 (the root's).
uint64_t inode_of(std::string_view path);

} // namespace vault_fs

#endif
