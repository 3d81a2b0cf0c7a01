// The vault as a folder of the computer (libfuse 3): what the tool's
// `mount` command hands over once it has opened the vault.
#ifndef FUSE_VAULT_MOUNT_H
#define FUSE_VAULT_MOUNT_H

#include <functional>
#include <string>
#include <string_view>

#include "fs/fs_format.h"

namespace vault_fs {

struct mount_settings {
    std::string drive;       // absolute path of the drive folder
    std::string mount_point; // absolute path of an empty folder
    bool foreground = false; // stay attached to the terminal
    bool read_only = false;
    bool allow_other = false; // other users may enter the mount
    int idle_minutes = 0;     // unmount after this long unused; 0 never
    // The permissions shown are 0666 for files and 0777 for folders less
    // this mask: by default only the user who mounted may read and write.
    unsigned umask = 077;
    // The most folder levels a path may have: what the tool lists and
    // saves. Deeper paths are refused (ENAMETOOLONG), as are names longer
    // than a folder of the computer takes.
    int max_depth = FS_MAX_DEPTH;
    // Where failures are told: one line, the path and the reason.
    std::function<void(std::string_view what, std::string_view reason)> report;
    // Called once, before the first change reaches the vault.
    std::function<void()> first_change;
    // Called at the end when changes the mount acknowledged could not be
    // recorded on the drive (after the last retry), with the reason.
    std::function<void(std::string_view reason)> changes_not_recorded;
};

// Serves the vault at settings.mount_point until it is unmounted
// (vaultline umount, fusermount3 -u, Ctrl-C, SIGTERM, the idle time).
// Failures are also told to the system log (ident "vaultline"), where a
// mount in the background is heard. The caller has mounted
// the vault, taken its lock and logged in, and unmounts it afterwards.
//
// Without foreground the calling process ends with exit status 0 as soon
// as the mount is ready, and a child process serves it (with the vault's
// lock, which it inherits) and returns here in the end.
//
// Returns serve_done once unmounted with every change stored,
// serve_not_mounted when the mount could not be made (nothing changed),
// serve_changes_lost when a change could not be stored (each reported).
enum serve_result { serve_done = 0, serve_not_mounted = 1, serve_changes_lost = 2 };
serve_result serve_vault(const mount_settings &settings);

// The unmount a user would type (fusermount3 -u): it refuses while files
// are open. quiet keeps fusermount3's own messages back. True when it
// unmounted.
bool unmount_with_fusermount(const std::string &mount_point, bool quiet);

} // namespace vault_fs

#endif
