// Restoring a backup: the drive's vault folder replaced by the copy held in
// a backup slot.
//
// Steps:
// 1. Copy the backup into "<vault>.restoring" on the drive (a leftover of
//    a cut-off restore is removed first), and let the caller's check look
//    at the complete copy. A failure here (a full drive included) or a
//    cancel removes that copy; the vault is untouched.
// 2. The vault's writer lock is held through the swap, so no other program
//    starts on the vault while it is replaced: either the caller lets its
//    storage core go (releaseCore) and the restore takes the lock itself,
//    or, without releaseCore, the caller's core keeps holding it.
// 3. Rename the current vault aside, rename the copy into its place, flush
//    the drive's folder; a failed second rename puts the old vault back.
// 4. When the caller gave opensInPlace, it opens the vault now in place
//    (the old one is still set aside); a failure there puts the old vault
//    back and removes the copy, and the restore fails.
// 5. Delete the old vault, and what an earlier restore or format left
//    beside it (leftovers.h).
// A restore cut off anywhere is finished or undone by the next program
// that looks at the drive (interrupted_swap.h).
// The desktop program then mounts the drive again: the next login reads
// the restored vault, its password and its keys. The tool, which ends
// after the restore, keeps its core mounted on the old folder to the end.
#ifndef BACKUP_RESTORE_H
#define BACKUP_RESTORE_H

#include <atomic>
#include <functional>
#include <string>

#include "vault_copy.h"
#include "vault_folder.h"

namespace backup {

// backupCopy: the vault folder inside a slot (BackupCopyIn). releaseCore,
// when given, is called in step 2 whatever comes after: the caller's core
// is unmounted from then on.
FolderOutcome RestoreVault(const std::string &backupCopy, const std::string &drive,
                           const std::function<void()> &releaseCore, CopyProgress &progress,
                           const std::atomic<bool> *cancel = nullptr, const CopyCheck &check = {},
                           const std::function<int()> &opensInPlace = {});

} // namespace backup

#endif
