/*
 * Lists, sizes and deletes whole folders on the computer or in the vault. Listing hands over to
 * the walker of the side asked for; sizing and vault deletion take one level at a time from that
 * listing and recurse themselves. Computer deletion reads the raw names instead, because kinds
 * left out of listings must go too before a folder can be removed. The calls share no state but
 * the caller's cancel flag, and a cancelled listing still succeeds with what it has gathered.
 */
#include "side_tree.h"

#include <sys/stat.h>

#include <cerrno>

#include "fs/fs.h"
#include "paths.h"
#include "platform/os/host.h"

namespace app {

static bool Cancelled(const std::atomic<bool> *cancel) {
    return cancel && cancel->load();
}

// A computer entry as the panes and jobs see it; false for kinds that are
// left out (FIFOs, sockets, devices, and links to them or to nothing).
static bool ComputerEntry(const std::string &full, const std::string &name, FileEntry *e) {
    struct stat st;
    if (os_host.lstat(full.c_str(), &st) < 0)
        return false;
    e->isLink = S_ISLNK(st.st_mode);
    // For a link, st is overwritten with its target, so the kind, size and time below are the
    // target's; isLink had to be taken from the lstat before.
    if (e->isLink && os_host.stat(full.c_str(), &st) < 0)
        return false;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        return false;
    e->fullPath = full;
    e->name = name;
    e->isDirectory = S_ISDIR(st.st_mode);
    e->size = e->isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
    e->modified = static_cast<int64_t>(st.st_mtime);
    e->onComputer = 1;
    return true;
}

static bool ListComputer(FileEntryList &out, const std::string &path, bool recurse,
                         const std::atomic<bool> *cancel) {
    std::vector<std::string> names;
    if (os_host.list_dir(path.c_str(), &names) < 0)
        return false;
    for (const std::string &name : names) {
        if (Cancelled(cancel))
            break;
        auto e = std::make_unique<FileEntry>();
        if (!ComputerEntry(JoinPath(path, name), name, e.get()))
            continue;
        // Worked out before the move, after which e is null. Leaving links out also keeps a link
        // to a parent folder from making the walk endless.
        bool descend = recurse && e->isDirectory && !e->isLink;
        std::string full = e->fullPath;
        out.push_back(std::move(e));
        // The result is dropped: a subfolder that cannot be read keeps its own record, without
        // children, and the rest is still listed.
        if (descend)
            ListComputer(out, full, true, cancel);
    }
    return true;
}

static bool ListVault(FileEntryList &out, const std::string &path, bool recurse,
                      const std::atomic<bool> *cancel) {
    fs_dir *d = fs_opendir(path.c_str());
    if (!d)
        return false;
    while (fs_dirent *de = fs_readdir(d)) {
        if (Cancelled(cancel))
            break;
        auto e = std::make_unique<FileEntry>();
        e->name = de->name;
        // The vault's root is the empty path, so a name found there is already a full path.
        e->fullPath = path.empty() ? e->name : JoinPath(path, e->name);
        e->isDirectory = de->type == FS_DIRENT_DIR;
        e->size = de->size;
        e->modified = de->time;
        e->onComputer = 0;
        std::string full = e->fullPath;
        bool descend = recurse && e->isDirectory;
        out.push_back(std::move(e));
        if (descend)
            ListVault(out, full, true, cancel);
    }
    fs_closedir(d);
    return true;
}

bool SideListDir(FileEntryList &out, const std::string &path, bool onComputer, bool recurse,
                 const std::atomic<bool> *cancel) {
    return onComputer ? ListComputer(out, path, recurse, cancel)
                      : ListVault(out, path, recurse, cancel);
}

uint64_t SideTreeSize(const SideItem &item, const std::atomic<bool> *cancel) {
    if (!item.isDirectory)
        return SideFileSize({item.path, item.onComputer});
    FileEntryList children;
    SideListDir(children, item.path, item.onComputer, false, cancel);
    // Files of 3 and 5 bytes beside a subfolder holding 4 give 12. A folder that cannot be listed
    // adds 0, and a cancelled walk returns the sum so far.
    uint64_t total = 0;
    for (const auto &c : children) {
        if (Cancelled(cancel))
            break;
        if (c->isDirectory && c->isLink)
            continue; // never followed
        total +=
            c->isDirectory ? SideTreeSize({c->fullPath, true, item.onComputer}, cancel) : c->size;
    }
    return total;
}

// The computer side deletes what is there, whatever its kind, without
// opening it: a link (to a folder too) is removed as itself.
static int DeleteComputerTree(const std::string &path, const std::atomic<bool> *cancel) {
    std::vector<std::string> names;
    if (os_host.list_dir(path.c_str(), &names) < 0)
        return -1;
    for (const std::string &name : names) {
        if (Cancelled(cancel))
            break;
        std::string full = JoinPath(path, name);
        struct stat st;
        // lstat, not stat: a link to a folder must reach unlink, or the recursion would empty the
        // folder it points to.
        int r = os_host.lstat(full.c_str(), &st);
        if (r == 0)
            r = S_ISDIR(st.st_mode) ? DeleteComputerTree(full, cancel)
                                    : os_host.unlink(full.c_str());
        if (r < 0)
            break;
    }
    // Tried even after a break: a folder that still holds something refuses rmdir, which gives the
    // -1.
    return os_host.rmdir(path.c_str());
}

static int DeleteVaultTree(const std::string &path, const std::atomic<bool> *cancel) {
    FileEntryList children;
    if (!SideListDir(children, path, false, false, cancel))
        return -1;
    for (const auto &c : children) {
        if (Cancelled(cancel))
            break;
        int r =
            c->isDirectory ? DeleteVaultTree(c->fullPath, cancel) : fs_unlink(c->fullPath.c_str());
        if (r < 0)
            break;
    }
    return fs_rmdir(path.c_str());
}

int SideDeleteTree(const std::string &path, bool onComputer, const std::atomic<bool> *cancel) {
    int r = onComputer ? DeleteComputerTree(path, cancel) : DeleteVaultTree(path, cancel);
    // Stopping early leaves folders that cannot be removed, so r may be -1 without any real
    // failure. Callers must look at their own flag to tell a cancelled delete from a complete one.
    if (Cancelled(cancel))
        return 0;
    return r;
}

} // namespace app
