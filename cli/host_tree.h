// The computer's side of a transfer: walking folders, and telling when a
// path lies inside the vault folder itself.
#ifndef CLI_HOST_TREE_H
#define CLI_HOST_TREE_H

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// Identity of a file on the computer.
struct file_id {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const file_id &o) const { return dev == o.dev && ino == o.ino; }
};

// The identity of path, or a zero id when it cannot be read.
file_id id_of(const std::string &path);

// Whether path is the folder `folder` or lies below it (after resolving
// links on both).
bool is_inside(const std::string &path, const std::string &folder);

// open(2) and lstat(2) for paths of any length: one longer than the system
// takes in one call (PATH_MAX) is looked up a part at a time. -1 with errno.
int open_host_path(const std::string &path, int flags);
int lstat_host_path(const std::string &path, struct stat *st);
// stat(2) of a path as the user named it (links followed).
int stat_host_path(const std::string &path, struct stat *st);

// The names in a folder except "." and "..", sorted; a path of any length.
// -1 with errno.
int list_host_folder(const std::string &path, std::vector<std::string> &names);

// The last component of a path as the user typed it ("a/b/" gives "b");
// "." and ".." are resolved first.
std::string host_base_name(const std::string &path);

std::string join_host_path(const std::string &folder, const std::string &name);

#endif
