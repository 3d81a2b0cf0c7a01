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

#include "commit_schedule.h"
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
    commit_schedule schedule;    // when the open batch is committed
    int commit_error = 0;        // errno of the last commit, which failed; 0 when it did not
    int change_depth = 0;        // changes under way (one, or one holding another)
    bool direct = false;         // the change under way is made outside the batch
    int64_t started = 0;         // the root folder's time: the vault keeps none for it
};

const fuse_operations &vault_operations();

// A mount that writes keeps one batch of the core (fs_set_batched) open for
// its whole life, so a file stored on close waits for no flush of its own.
// The batch is made durable (fs_sync) when the changes pause and at least
// regularly (commit_schedule), before fsync or fsyncdir returns, and at the
// end. A kill or crash loses at most the changes since the last commit,
// never what a commit made durable; their data is then unused, which the
// tool's note that a mount was under way explains.
//
// A commit that fails keeps the changes in the core for a retry. Until one
// succeeds, every change first retries it and fails with its error, so the
// programs hear of it. On a drive with little space left each change is
// made on its own (outside the batch) and is on the drive when its call
// returns, or the call fails: nothing is acknowledged that a later commit
// could not record.

// How often the commit thread asks commit_schedule.
constexpr std::chrono::milliseconds commit_check_every{100};
// 0, or -1 with errno.
int begin_batch(mount_state &st);
// Commits when the schedule says so; takes the gate. 0, or -errno: a
// failure is reported once until a commit succeeds again.
int commit_if_due(mount_state &st);
// The last commit, batching off: 0, or the errno of the failure (reported).
int end_batch(mount_state &st);

// Stores every pending file that holds changes (after the kernel has let
// go of the mount, which sends no more releases). 0, or the number that
// failed (each reported).
int store_all_pending(mount_state &st);

} // namespace vault_fs

#endif
