// Whole-folder work on the computer for backup, restore and format: the
// vault folder is copied, compared and removed as plain files.
#ifndef CLI_DIR_COPY_H
#define CLI_DIR_COPY_H

#include <cstdint>
#include <string>

#include "progress.h"

// Total bytes of the regular files below path. -1 with errno.
int64_t tree_bytes(const std::string &path);

// Copies the folder src to dst, which must not exist yet. Files and folders
// are flushed to the disk. Only regular files and folders are expected in a
// vault folder: anything else fails the copy. -1 with `what` (the path at
// fault) and a reason in `why`.
int copy_tree(const std::string &src, const std::string &dst, progress_bar &bar, std::string &what,
              std::string &why);

// Compares the two trees byte for byte and name for name. -1 with `what`
// and a reason in `why`.
int compare_trees(const std::string &a, const std::string &b, progress_bar &bar, std::string &what,
                  std::string &why);

// Deletes a folder with everything in it (links are removed, never
// followed). -1 with `what` and errno.
int remove_tree(const std::string &path, std::string &what);

// Flushes a folder's entries (after renames in it) to the disk.
int sync_folder(const std::string &path);

#endif
