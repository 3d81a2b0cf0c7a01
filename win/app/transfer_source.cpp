#include "transfer_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "fs/fs.h"
#include "fs/fs_format.h"
#include "platform/os/file_names.h"
#include "platform/os/host.h"
#include "platform/os/safe_write.h"
#include "side.h"

// Why an entry of this kind is left out of a copy.
static const char *SpecialKindReason(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe), not a file: left out";
    if (S_ISSOCK(mode))
        return "a socket, not a file: left out";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a file: left out";
    return "not a regular file or folder: left out";
}

bool DescribeSource(const std::string &path, bool onComputer, bool deleting, SourceItem *item,
                    std::string *why) {
    item->path = path;
    item->isDirectory = false;
    item->size = 0;
    if (!onComputer) {
        item->isDirectory = SideIsDir({path, false});
        if (!item->isDirectory)
            item->size = SideFileSize({path, false});
        return true;
    }
    struct stat st;
    int r = deleting ? os_host.lstat(path.c_str(), &st) : os_host.stat(path.c_str(), &st);
    if (r < 0)
        return true; // missing: its open fails and says so
    item->isDirectory = S_ISDIR(st.st_mode);
    if (S_ISREG(st.st_mode))
        item->size = static_cast<uint64_t>(st.st_size);
    else if (!item->isDirectory && !deleting) {
        *why = SpecialKindReason(st.st_mode);
        return false;
    }
    return true;
}

// One computer entry: false (with why) when a copy leaves it out.
static bool ComputerChild(const std::string &full, bool deleting, SourceItem *item,
                          std::string *why) {
    struct stat st;
    if (os_host.lstat(full.c_str(), &st) < 0) {
        *why = "vanished while the folder was read";
        return false;
    }
    item->path = full;
    item->isDirectory = S_ISDIR(st.st_mode);
    item->size = 0;
    if (deleting || item->isDirectory) // a delete removes a link as itself
        return true;
    if (S_ISLNK(st.st_mode)) {
        if (os_host.stat(full.c_str(), &st) < 0) {
            *why = "a link to nothing: left out";
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            *why = "a link to a folder, which is not followed: left out";
            return false;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        *why = SpecialKindReason(st.st_mode);
        return false;
    }
    item->size = static_cast<uint64_t>(st.st_size);
    return true;
}

static bool ListComputerFolder(const std::string &path, bool deleting, SourceListing *out) {
    std::vector<std::string> names;
    if (os_host.list_dir(path.c_str(), &names) < 0)
        return false;
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        std::string full = JoinOnSide(path, name, true);
        SourceItem item;
        std::string why;
        if (ComputerChild(full, deleting, &item, &why))
            out->children.push_back(std::move(item));
        else
            out->leftOut.push_back({full, why});
    }
    return true;
}

static bool ListVaultFolder(const std::string &path, SourceListing *out) {
    fs_dir *d = fs_opendir(path.c_str());
    if (!d)
        return false;
    std::vector<const fs_dirent *> entries;
    for (int i = 0; i < d->count; ++i)
        entries.push_back(&d->entries[i]);
    // Equal names apart from case end up side by side.
    std::stable_sort(entries.begin(), entries.end(), [](const fs_dirent *a, const fs_dirent *b) {
        return fs_name_compare(a->name, b->name) < 0;
    });
    for (size_t i = 0; i < entries.size(); ++i) {
        const fs_dirent *e = entries[i];
        std::string full = JoinOnSide(path, e->name, false);
        bool twin = (i > 0 && fs_names_equal(e->name, entries[i - 1]->name)) ||
                    (i + 1 < entries.size() && fs_names_equal(e->name, entries[i + 1]->name));
        if (const char *why = os::unsafe_name_reason(e->name))
            out->leftOut.push_back({full, std::string("refused name (") + why + "): left out"});
        else if (twin)
            out->leftOut.push_back(
                {full, "another entry of its folder has this name apart from letter case (the "
                       "vault is damaged): left out"});
        else
            out->children.push_back({full, e->type == FS_DIRENT_DIR, e->size});
    }
    fs_closedir(d);
    return true;
}

bool ListSourceFolder(const std::string &path, bool onComputer, bool deleting, SourceListing *out) {
    return onComputer ? ListComputerFolder(path, deleting, out) : ListVaultFolder(path, out);
}

bool VaultLoopGuard::Enter(const std::string &path) {
    std::array<uint8_t, 20> id;
    if (fs_folder_id(path.c_str(), id.data()) < 0)
        return true; // listing it fails and says why
    // insert reports false when the id is already in the set, which is how a loop shows.
    return open_.insert(id).second;
}

bool VaultLoopGuard::IsOpen(const std::string &path) const {
    std::array<uint8_t, 20> id;
    return fs_folder_id(path.c_str(), id.data()) == 0 && open_.count(id) > 0;
}

// Call this only after an Enter that returned true. After a refused Enter it would erase the id of
// the folder still open further up, and the next loop back to it would go unnoticed.
void VaultLoopGuard::Leave(const std::string &path) {
    std::array<uint8_t, 20> id;
    if (fs_folder_id(path.c_str(), id.data()) == 0)
        open_.erase(id);
}

uint64_t SourceTreeBytes(const SourceItem &item, bool onComputer, const std::atomic<bool> &cancel,
                         VaultLoopGuard &guard) {
    if (!item.isDirectory)
        return item.size;
    if (!onComputer && !guard.Enter(item.path))
        return 0;
    SourceListing listing;
    uint64_t total = 0;
    if (ListSourceFolder(item.path, onComputer, false, &listing))
        for (const SourceItem &child : listing.children) {
            if (cancel)
                break;
            total += SourceTreeBytes(child, onComputer, cancel, guard);
        }
    if (!onComputer)
        guard.Leave(item.path);
    return total;
}
