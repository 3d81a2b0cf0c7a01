/*
 * Path building, deletion, flushing and locking for folders handled as a whole, mostly through
 * os_host. Paths are examined with lstat, so a link counts as itself and deletion never leaves the
 * given tree. Failures come back as -1 with errno, which is kept across cleanup where a later call
 * could change it.
 */
#include "vault_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "fs/fs_format.h"
#include "platform/os/host.h"

namespace backup {

namespace {

// Deletes the folder and what it holds; a link inside is removed as
// itself, never followed. Stops at the first failure.
int RemoveFolderTree(const std::string &folder) {
    std::vector<std::string> names;
    if (os_host.list_dir(folder.c_str(), &names) < 0)
        return -1;
    for (const std::string &name : names) {
        std::string path = JoinFolder(folder, name);
        struct stat st;
        int r = os_host.lstat(path.c_str(), &st);
        if (r == 0)
            r = S_ISDIR(st.st_mode) ? RemoveFolderTree(path) : os_host.unlink(path.c_str());
        // An entry that vanished since the listing is already gone, so ENOENT does not stop the
        // removal.
        if (r < 0 && errno != ENOENT)
            return -1;
    }
    return os_host.rmdir(folder.c_str());
}

} // namespace

std::string JoinFolder(const std::string &folder, const std::string &name) {
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string VaultFolderOf(const std::string &drive) {
    return JoinFolder(drive, FS_VAULT_DIR_NAME);
}

std::string UnusedPathBeside(const std::string &path, const std::string &suffix) {
    std::string candidate = path + suffix;
    struct stat st;
    // The first lstat that fails ends the search: with "v.old" and "v.old-2" taken, "v.old-3" is
    // returned. Nothing is created, so the name is not reserved.
    for (int n = 2; os_host.lstat(candidate.c_str(), &st) == 0; ++n)
        candidate = path + suffix + "-" + std::to_string(n);
    return candidate;
}

bool HoldsRootIndex(const std::string &folder) {
    struct stat st;
    return os_host.lstat(JoinFolder(folder, kRootIndexName).c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

int RemoveLeftover(const std::string &path) {
    struct stat st;
    if (os_host.lstat(path.c_str(), &st) < 0)
        return errno == ENOENT ? 0 : -1;
    // A link at path is removed as itself, whatever it points to.
    if (!S_ISDIR(st.st_mode))
        return os_host.unlink(path.c_str());
    return RemoveFolderTree(path);
}

int FlushFolder(const std::string &path) {
    int fd = os_host.open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int r = fsync(fd);
    // close may change errno, so the value fsync left is put back for the caller.
    int err = errno;
    os_host.close(fd);
    errno = err;
    return r;
}

FolderLock::~FolderLock() {
    Release();
}

// Drops any descriptor held before, and its lock with it. Opening locks nothing; Take does that on
// the same descriptor, which stays with this folder even if it is renamed in between.
int FolderLock::Open(const std::string &folder) {
    Release();
    fd_ = os_host.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    return fd_ < 0 ? -1 : 0;
}

int FolderLock::Take() {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    return os_host.flock(fd_, LOCK_EX | LOCK_NB);
}

void FolderLock::Release() {
    if (fd_ >= 0)
        os_host.close(fd_); // closing the descriptor releases the lock
    // Marks the lock as not held, so a repeated Release, or the destructor after one, does not
    // close a descriptor number reused elsewhere.
    fd_ = -1;
}

} // namespace backup
