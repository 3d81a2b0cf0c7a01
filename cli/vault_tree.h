// Vault paths and listings on top of the core's folder calls.
//
// A vault path here is normalised: components joined by '/', no leading or
// trailing '/', no "." or ".." ("" is the root). Names compare without
// regard to ASCII letter case, as in the core.
#ifndef CLI_VAULT_TREE_H
#define CLI_VAULT_TREE_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/fs_format.h"

struct vault_entry {
    std::string name;
    bool folder = false;
    uint64_t size = 0;
    int64_t time = 0;
    // Another entry of the same folder has this name apart from letter case:
    // a damaged or hostile vault (the core never writes one), whose path
    // cannot tell the two apart.
    bool ambiguous = false;
};

// The most folder levels a vault path has (components, the last one
// included). add, ls, find, get and rm all stop there, so what one stores
// the others read back; a vault whose entries loop back on themselves
// would otherwise be walked for ever.
constexpr int max_vault_depth = FS_MAX_DEPTH;
// The number of components of a normalised vault path ("" has none).
int depth_of(const std::string &path);
// The message for what lies deeper than max_vault_depth.
extern const char *const too_deep_reason;
// The message for a name longer than FS_NAME_MAX_BYTES.
extern const char *const too_long_reason;

// Why the tool does not make an entry at path, or nullptr: its name cannot
// be stored (fs_name_unstorable) or is longer than FS_NAME_MAX_BYTES, or
// it lies deeper than max_vault_depth.
const char *unmakeable_reason(const std::string &path);

// Normalises a path typed by the user ('/' or '\' separated). "\xNN"
// (two hex digits) stands for the byte NN, as names are printed (names.h).
// False when ".." would leave the root, or an escape makes a separator or
// a NUL.
bool normalize_vault_path(std::string_view in, std::string &out);
std::string join_vault_path(const std::string &folder, const std::string &name);
std::string parent_of(const std::string &path);
std::string base_of(const std::string &path);
// How a vault path appears in messages: "/" for the root.
std::string shown(const std::string &path);

bool same_name(std::string_view a, std::string_view b);
// Whether path is folder itself or lies below it.
bool is_same_or_below(const std::string &folder, const std::string &path);

// Why an ambiguous entry is not read: either of two such entries could be
// read under the other's name.
constexpr const char *ambiguous_reason =
    "another entry of its folder has this name apart from letter case (the vault is damaged)";

// The visible entries of a folder, sorted by name, with ambiguous names
// marked. -1 with errno.
int list_folder(const std::string &path, std::vector<vault_entry> &out);
// The entry a path names (the root is a folder). -1 with errno (ENOENT).
int stat_entry(const std::string &path, vault_entry &out);

// Visits everything below folder, parents before children. visit gets the
// entry's vault path and returns whether to go below it (a folder); names
// that could lead elsewhere ("..", "a/b") are never gone into. A folder
// that cannot be listed, that lies deeper than max_vault_depth, or whose
// entry names a folder index met before in this walk (a loop or a doubled
// entry, found before the entry is visited) goes to on_error with the
// reason in words, and the walk goes on.
void walk_folder(const std::string &folder,
                 const std::function<bool(const std::string &, const vault_entry &)> &visit,
                 const std::function<void(const std::string &, const std::string &)> &on_error);

#endif
