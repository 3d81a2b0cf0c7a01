// The file interface of the mount: the libfuse operations, on the core
// and on spill files, and the state they share.
//
// One operation at a time reaches the core: every operation holds the gate
// exclusively, except reading an open vault file, which holds it shared
// (the core reads different handles side by side). Lock order: the gate,
// then a pending file's lock or a handle's lock.
#ifndef FUSE_VAULT_OPS_H
#define FUSE_VAULT_OPS_H

#define FUSE_USE_VERSION 312
#include <fuse.h>

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <string>

#include "folder_listings.h"
#include "idle_timer.h"
#include "pending_files.h"
#include "platform/os/drive_presence.h"
#include "vault_mount.h"

namespace vault_fs {

struct mount_state {
    explicit mount_state(const mount_settings &s);

    mount_settings settings;
    std::string spill_folder;
    uint64_t largest_file = UINT64_MAX;
    os::drive_presence presence;

    std::shared_mutex gate;
    pending_files pending;
    folder_listings listings;

    mount_activity activity; // what the idle timer looks at
    std::atomic<int> failed_stores{0};
    int64_t started = 0; // the root folder's time: the vault keeps none for it
};

const fuse_operations &vault_operations();

// Stores every pending file that holds changes (after the kernel has let
// go of the mount, which sends no more releases). 0, or the number that
// failed (each reported).
int store_all_pending(mount_state &st);

} // namespace vault_fs

#endif
