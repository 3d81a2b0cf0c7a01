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

struct vault_entry {
    std::string name;
    bool folder = false;
    uint64_t size = 0;
    int64_t time = 0;
};

// Normalises a path typed by the user ('/' or '\' separated). False when
// ".." would leave the root.
bool normalize_vault_path(std::string_view in, std::string &out);
std::string join_vault_path(const std::string &folder, const std::string &name);
std::string parent_of(const std::string &path);
std::string base_of(const std::string &path);
// How a vault path appears in messages: "/" for the root.
std::string shown(const std::string &path);

bool same_name(std::string_view a, std::string_view b);
// Whether path is folder itself or lies below it.
bool is_same_or_below(const std::string &folder, const std::string &path);

// The visible entries of a folder, sorted by name. -1 with errno.
int list_folder(const std::string &path, std::vector<vault_entry> &out);
// The entry a path names (the root is a folder). -1 with errno (ENOENT).
int stat_entry(const std::string &path, vault_entry &out);

// Visits everything below folder, parents before children. visit gets the
// entry's vault path; a folder that cannot be listed goes to on_error and
// the walk goes on.
void walk_folder(const std::string &folder,
                 const std::function<void(const std::string &, const vault_entry &)> &visit,
                 const std::function<void(const std::string &, int)> &on_error);

#endif
