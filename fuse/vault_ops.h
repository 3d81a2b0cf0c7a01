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
#include <chrono>
#include <cstdint>
#include <mutex>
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
    bool batched = false;        // changes join the open batch (not read-only)
    std::once_flag first_change; // settings.first_change was called
    bool commit_failing = false; // the last commit failed (reported once)
    int64_t started = 0;         // the root folder's time: the vault keeps none for it
};

const fuse_operations &vault_operations();

// A mount that writes keeps one batch of the core (fs_set_batched) open for
// its whole life, so a file stored on close waits for no flush of its own.
// commit_batch makes what the batch holds durable (fs_sync): every
// batch_period, before fsync or fsyncdir returns, and at the end. A kill or
// crash loses at most the changes since the last commit, never what a
// commit made durable; their data is then unused, which the tool's note
// that a mount was under way explains.
constexpr std::chrono::milliseconds batch_period{2000};
// 0, or -1 with errno.
int begin_batch(mount_state &st);
// Takes the gate. 0, or -errno: a failure is reported once until a commit
// succeeds again; the core keeps the changes and the next commit retries.
int commit_batch(mount_state &st);
// The last commit, batching off: 0, or 1 when it failed (reported).
int end_batch(mount_state &st);

// Stores every pending file that holds changes (after the kernel has let
// go of the mount, which sends no more releases). 0, or the number that
// failed (each reported).
int store_all_pending(mount_state &st);

} // namespace vault_fs

#endif
