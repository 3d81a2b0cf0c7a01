// Restoring a backup: the drive's vault folder replaced by the copy held in
// a backup slot.
//
// Steps:
// 1. Copy the backup into "<vault>.restoring" on the drive (a leftover of
//    a cut-off restore is removed first). A failure here (a full drive
//    included) or a cancel removes that copy; the vault is untouched.
// 2. Unmount the storage core and hold the vault's writer lock ourselves,
//    so no other program starts on the vault while it is replaced.
// 3. Rename the current vault aside, rename the copy into its place, flush
//    the drive's folder; a failed second rename puts the old vault back.
// 4. Delete the old vault.
// The caller then mounts the drive again: the next login reads the
// restored vault, its password and its keys.
#ifndef WIN_APP_RESTORE_H
#define WIN_APP_RESTORE_H

#include <atomic>
#include <string>

#include "vault_copy.h"
#include "vault_folder.h"

// backupCopy: the vault folder inside a slot. The storage core is unmounted
// from step 2 on, whatever the outcome.
FolderOutcome RestoreVault(const std::string &backupCopy, const std::string &drive,
                           CopyProgress &progress, const std::atomic<bool> *cancel = nullptr);

#endif
