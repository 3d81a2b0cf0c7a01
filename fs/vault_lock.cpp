// fs_lock / fs_unlock: the one-writer lock of the vault, an advisory flock
// on the vault directory itself (no file is added to the vault, which other
// programs reading the same format would not know).
//
// The folder indexes are read, changed and written back without any lock of
// their own, so two programs changing one vault lose each other's changes;
// every program therefore takes this lock before it touches the vault.
#include <cerrno>

#include "account.h"
#include "api.h"
#include "fs.h"
#include "host.h"
#include "vault.h"

namespace {

constexpr int all_flags = FS_LOCK_SHARED | FS_LOCK_EXCLUSIVE | FS_LOCK_WAIT | FS_LOCK_CREATE;

// A restore or a format puts another directory in the vault's place (or
// none) while a waiting program holds the old one.
constexpr int max_replaced = 100;

int create_vault_dir() {
    if (host.mkdir(vault.dir.c_str(), 0777) < 0)
        return errno == EEXIST ? 0 : -1;
    // The vault directory's name must reach the drive before anything in it.
    std::string drive = vault.dir.substr(0, vault.dir.rfind('/'));
    return host_sync_dir(drive.empty() ? "/" : drive.c_str());
}

// 1 when fd is still the directory at the vault's path, 0 when another one
// (or nothing) is there now.
int still_in_place(int fd) {
    struct stat held, now;
    if (host.fstat(fd, &held) < 0)
        return -1;
    if (host.stat(vault.dir.c_str(), &now) < 0)
        return errno == ENOENT ? 0 : -1;
    return held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

void drop_lock() {
    if (vault.lock_fd >= 0)
        host.close(vault.lock_fd); // closing the last descriptor releases the lock
    vault.lock_fd = -1;
    vault.lock_exclusive = false;
}

// The exclusive lock is held from now on: no other program of ours writes
// the vault, so what a cut-off writer left can be finished.
int locked(int kind) {
    vault.lock_exclusive = kind == FS_LOCK_EXCLUSIVE;
    if (vault.lock_exclusive)
        finish_password_change();
    return 0;
}

} // namespace

extern "C" int fs_lock(int flags) {
    return api_call([&] {
        int kind = flags & (FS_LOCK_SHARED | FS_LOCK_EXCLUSIVE);
        if ((flags & ~all_flags) || (kind != FS_LOCK_SHARED && kind != FS_LOCK_EXCLUSIVE)) {
            errno = EINVAL;
            return -1;
        }
        if ((flags & FS_LOCK_CREATE) && create_vault_dir() < 0)
            return -1;
        int op =
            (kind == FS_LOCK_EXCLUSIVE ? LOCK_EX : LOCK_SH) | (flags & FS_LOCK_WAIT ? 0 : LOCK_NB);
        if (vault.lock_fd >= 0) {
            // A conversion first gives up the lock held: when it fails, none is held.
            if (host.flock(vault.lock_fd, op) < 0) {
                int saved = errno;
                drop_lock();
                errno = saved;
                return -1;
            }
            return locked(kind);
        }
        for (int replaced = 0; replaced < max_replaced; replaced++) {
            fd_holder dir(host.open(vault.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
            if (dir.fd < 0 || host.flock(dir.fd, op) < 0)
                return -1;
            int r = still_in_place(dir.fd);
            if (r < 0)
                return -1;
            if (r == 1) {
                vault.lock_fd = dir.release();
                return locked(kind);
            }
        }
        errno = EAGAIN;
        return -1;
    });
}

extern "C" int fs_unlock(void) {
    return api_call([&] {
        drop_lock();
        return 0;
    });
}
