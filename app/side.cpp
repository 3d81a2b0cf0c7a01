/*
 * Gives file jobs one set of calls for two sides: os_host serves paths on the computer, the fs_
 * calls serve paths in the vault, and onComputer picks between them. SideOpen yields a handle that
 * SideRead and SideWrite use and SideClose ends. VaultNames answers repeated existence questions
 * from folder listings, which suits a caller that walks a tree folder by folder.
 */
#include "side.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "fs/fs.h"
#include "fs/fs_format.h"
#include "paths.h"
#include "platform/os/host.h"

namespace app {

// Covers the paths that give up early. The result of closing is lost here, so a writer that must
// know whether its data was accepted calls SideClose.
SideFile::~SideFile() {
    if (vaultFd >= 0)
        fs_close(vaultFd);
    if (hostFd >= 0)
        os_host.close(hostFd);
}

// size reaches only the vault's open. On the computer 0600 applies only to a file created here; an
// existing one keeps its mode and is emptied. Null means failure, and every early return closes
// the descriptor through SideFile's destructor.
SideFilePtr SideOpen(const SidePath &path, int mode, uint64_t size) {
    auto file = std::make_unique<SideFile>();
    file->onComputer = path.onComputer;
    if (!path.onComputer) {
        file->vaultFd =
            fs_open(path.path.c_str(), mode == kSideWrite ? FS_MODE_WRITE : FS_MODE_READ, size);
        return file->vaultFd < 0 ? nullptr : std::move(file);
    }
    int flags = mode == kSideWrite ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
    // O_NONBLOCK: opening a FIFO that slipped in must not hang the job; it
    // is refused below.
    int fd = os_host.open(path.path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0)
        return nullptr;
    file->hostFd = fd;
    struct stat st;
    if (os_host.fstat(fd, &st) < 0)
        return nullptr;
    if (!S_ISREG(st.st_mode)) {
        // A directory can be opened for reading without error, so it has to be caught here.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    // The flag was needed only for the open; later reads and writes use the descriptor in blocking
    // mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return file;
}

// Takes the handle over, and a null one counts as a failure. Each descriptor is set to -1 once
// closed, otherwise the destructor would close it again when file goes out of scope.
int SideClose(SideFilePtr file) {
    if (!file)
        return -1;
    int r = 0;
    if (file->vaultFd >= 0) {
        r = fs_close(file->vaultFd);
        file->vaultFd = -1;
    }
    if (file->hostFd >= 0) {
        r = os_host.close(file->hostFd);
        file->hostFd = -1;
    }
    return r;
}

// buffer must hold at least kSideBufferSize bytes. A read may bring fewer than that; only a
// signal's interruption is retried.
int SideRead(SideFile &file, char *buffer) {
    if (!file.onComputer)
        return fs_read(file.vaultFd, buffer, kSideBufferSize);
    for (;;) {
        ssize_t n = os_host.read(file.hostFd, buffer, kSideBufferSize);
        if (n < 0 && errno == EINTR)
            continue;
        return static_cast<int>(n);
    }
}

int SideWrite(SideFile &file, const char *buffer, int count) {
    if (!file.onComputer)
        return fs_write(file.vaultFd, buffer, count);
    // The system may accept only part of a block: of 100 bytes it may take 60, and the next round
    // offers the last 40.
    int done = 0;
    while (done < count) {
        ssize_t n = os_host.write(file.hostFd, buffer + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // Without progress the loop would never end, so a write of nothing is reported as a full
        // disk.
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
        done += static_cast<int>(n);
    }
    return done;
}

// 0 stands for an empty file and for one that cannot be measured alike. On the computer a symbolic
// link also gives 0, since lstat does not follow it.
uint64_t SideFileSize(const SidePath &path) {
    if (!path.onComputer) {
        int fd = fs_open(path.path.c_str(), FS_MODE_READ, 0);
        if (fd < 0)
            return 0;
        uint64_t st[2] = {0, 0};
        int r = fs_fstat(fd, st);
        fs_close(fd);
        return r < 0 ? 0 : st[0];
    }
    struct stat st;
    if (os_host.lstat(path.path.c_str(), &st) < 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

int SideDeleteFile(const SidePath &path) {
    return path.onComputer ? os_host.unlink(path.path.c_str()) : fs_unlink(path.path.c_str());
}

static bool VaultIsDir(const std::string &path) {
    fs_dir *d = fs_opendir(path.c_str());
    if (!d)
        return false;
    fs_closedir(d);
    return true;
}

static bool VaultIsFile(const std::string &path) {
    int fd = fs_open(path.c_str(), FS_MODE_READ, 0);
    if (fd < 0)
        return false;
    fs_close(fd);
    return true;
}

// On the computer an existing target makes the rename fail instead of being replaced.
int SideRename(const std::string &from, const std::string &to, bool onComputer) {
    if (onComputer)
        return os_host.rename_noreplace(from.c_str(), to.c_str());
    return fs_rename(from.c_str(), to.c_str());
}

int SideMakeDir(const SidePath &path) {
    return path.onComputer ? os_host.mkdir(path.path.c_str(), 0777) : fs_mkdir(path.path.c_str());
}

int SideRemoveDir(const SidePath &path) {
    return path.onComputer ? os_host.rmdir(path.path.c_str()) : fs_rmdir(path.path.c_str());
}

// lstat makes a symbolic link count as present even when its target is gone, because the name is
// taken all the same.
bool SideExists(const SidePath &path) {
    if (!path.onComputer)
        return VaultIsDir(path.path) || VaultIsFile(path.path);
    struct stat st;
    return os_host.lstat(path.path.c_str(), &st) == 0;
}

bool SideIsDir(const SidePath &path) {
    if (!path.onComputer)
        return VaultIsDir(path.path);
    struct stat st;
    return os_host.lstat(path.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// A vault folder's path as the vault compares paths: its components in
// fs_name_key form, '/' between them ("" for the root).
std::string FolderKey(std::string_view path) {
    std::string key;
    for (std::string_view part : PathComponents(path)) {
        if (!key.empty())
            key += '/';
        key += fs_name_key(part);
    }
    return key;
}

// The separator check keeps siblings apart: "a/b" is below "a", "ab" is not. The empty key is the
// root, which holds everything.
bool KeyAtOrBelow(const std::string &inner, const std::string &outer) {
    return outer.empty() || inner == outer ||
           (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
            inner[outer.size()] == '/');
}

// A listing cuts longer names to this length: such a name is looked up.
constexpr size_t kListedNameMost = sizeof(fs_dirent::name) - 1;

} // namespace

// folders_ is a stack of nested folders. Going from "a/c" to "a/b" drops "a/c", keeps "a" with
// what it has learnt, and pushes "a/b"; a folder that was dropped starts afresh when it comes up
// again.
bool VaultNames::Exists(const std::string &path) {
    const std::string name = PathFileName(path);
    // A name of exactly the greatest listed length could be a cut one, so it is looked up as well.
    if (name.empty() || name.size() >= kListedNameMost)
        return SideExists({path, false});
    const std::string parent = PathParent(path), key = FolderKey(parent);
    while (!folders_.empty() && !KeyAtOrBelow(key, folders_.back().key))
        folders_.pop_back();
    if (folders_.empty() || folders_.back().key != key) {
        folders_.emplace_back();
        folders_.back().key = key;
    }
    Folder &folder = folders_.back();
    const std::string nameKey = fs_name_key(name);
    // Asked before: the caller may have put it there since.
    if (!folder.asked.insert(nameKey).second || folder.failed)
        return SideExists({path, false});
    // The second different name asked of a folder triggers the listing, which then answers for
    // further new names without another call to the vault.
    if (!folder.read) {
        // One name of a folder costs one lookup, not a listing of the folder.
        if (folder.asked.size() == 1)
            return SideExists({path, false});
        fs_dir *d = fs_opendir(parent.c_str());
        if (!d) {
            // Remembered so that the folder is not opened again for each name; from here on its
            // names are looked up one by one.
            folder.failed = true;
            return SideExists({path, false});
        }
        while (const fs_dirent *e = fs_readdir(d))
            folder.names.insert(fs_name_key(e->name));
        fs_closedir(d);
        folder.read = true;
    }
    return folder.names.count(nameKey) > 0;
}

} // namespace app
