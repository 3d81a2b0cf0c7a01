// Reading a copied vault folder back (backup, restore): its size for the
// progress bar, and the comparison of the copy with its original. The copy
// itself is backup/vault_copy.h, shared with the desktop program.
#ifndef CLI_DIR_COMPARE_H
#define CLI_DIR_COMPARE_H

#include <cstdint>
#include <string>

#include "progress.h"

// Total bytes of the regular files below path. -1 with errno.
int64_t tree_bytes(const std::string &path);

// Compares the copy with its original byte for byte and name for name.
// Only folders and regular files are copied (a vault holds nothing else),
// so anything else in the original is not looked for in the copy. -1 with
// `what` (the path at fault) and a reason in `why`.
int compare_trees(const std::string &original, const std::string &copy, progress_bar &bar,
                  std::string &what, std::string &why);

#endif
