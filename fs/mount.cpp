// fs_mount and fs_umount: attaching the vault directory of a drive and
// detaching it, with everything the core holds for it.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "fs.h"
#include "handles.h"
#include "host.h"
#include "index.h"
#include "read_ahead.h"
#include "vault.h"

extern "C" int fs_mount(const char *drive_root) {
    if (vault.mounted) {
        errno = EEXIST;
        return -1;
    }
    try {
        vault = vault_state{};
        vault.mounted = true;

        std::string path = drive_root ? drive_root : "";
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += vault_dir_name;

        strbuf_holder resolved;
        if (resolve_real_path(resolved.get(), path.c_str()) < 0) {
            errno = EBADF;
            return -1;
        }
        vault.dir.assign(resolved->buf, resolved->len);

        struct stat st;
        if (host.stat(vault_root_index_path().c_str(), &st) < 0)
            return errno;
        return 0;
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return -1;
    }
}

extern "C" int fs_umount(void) {
    if (require_mounted() < 0)
        return -1;
    // Batched changes reach the drive now; the vault is detached either way.
    int r = 0;
    {
        std::lock_guard<std::mutex> tree(tree_lock);
        r = index_sync();
    }
    int saved = errno;
    read_ahead_stop();
    fs_unlock();
    handles_reset();
    index_cache_clear();
    // Forget the keys so that a later mount of another vault loads its own.
    memset(vault.login_digest, 0, sizeof vault.login_digest);
    memset(vault.master, 0, sizeof vault.master);
    vault = vault_state{};
    errno = saved;
    return r;
}
