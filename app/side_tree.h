// Whole folders on either side: listing, total size, deleting.
//
// Walks take an optional cancel flag and only read it: a listing made for a
// pane never touches a running job's state. On the computer side a link is
// never followed into a folder: it is listed as itself (isLink) and never
// descended into, and deleting removes the link, not what it points to.
// FIFOs, sockets and devices are left out of listings.
#ifndef APP_SIDE_TREE_H
#define APP_SIDE_TREE_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "side.h"

namespace app {

struct FileEntry {
    std::string fullPath;
    std::string name;
    bool isDirectory = false;
    bool isLink = false;  // computer side: a symbolic link (to a file or a folder)
    int64_t modified = 0; // seconds since 1970
    uint64_t size = 0;
    int onComputer = 1;
    uint8_t selected = 0; // the panes keep their selection mark here
};
using FileEntryList = std::vector<std::unique_ptr<FileEntry>>;

// Appends the children of path (and with recurse, everything below: a
// folder's record before its children). false when path itself could not
// be listed (nothing appended for it).
bool SideListDir(FileEntryList &out, const std::string &path, bool onComputer, bool recurse,
                 const std::atomic<bool> *cancel = nullptr);

// Sum of the sizes of the files at or below item.
uint64_t SideTreeSize(const SideItem &item, const std::atomic<bool> *cancel = nullptr);

// Deletes a folder with everything in it. Stops at the first failure (or at
// cancel); the folder itself is then removed if it can be, and that result
// is the result: -1 when anything is left. A cancelled delete returns 0.
int SideDeleteTree(const std::string &path, bool onComputer,
                   const std::atomic<bool> *cancel = nullptr);

} // namespace app

#endif
