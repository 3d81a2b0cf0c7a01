// Making a backup: a copy of the vault folder in the slot that
// ChooseBackupSlot names.
//
// Steps:
// 1. Make the base folder when it is missing; put back a slot an earlier
//    backup set aside and was cut off before replacing, and remove what
//    earlier backups left (leftovers.h); choose the slot.
// 2. Copy the vault folder into "<slot>.incomplete" beside the slots (not a
//    slot name, so an unfinished copy never counts as a backup), and let
//    the caller's check look at the complete copy.
//    A copy of a vault the caller found damaged (and was told to keep
//    anyway) is marked so in its slot, beside the vault folder
//    (kDamagedMarkName), so that listings show it.
// 3. A replaced slot is renamed aside only now that the new copy is
//    complete, the copy renamed into the slot's name, and the old one
//    deleted last. A failure or a cancel before that removes the unfinished
//    copy and leaves every slot as it was.
#ifndef BACKUP_BACKUP_H
#define BACKUP_BACKUP_H

#include <atomic>
#include <string>

#include "backup_slots.h"
#include "vault_copy.h"
#include "vault_folder.h"

namespace backup {

// Nothing when retention allows no slot; Done with the slot's path.
FolderOutcome RunBackup(const std::string &vaultFolder, const std::string &base,
                        const BackupRetention &retention, CopyProgress &progress,
                        const std::atomic<bool> *cancel = nullptr, const CopyCheck &check = {},
                        bool damaged = false);

} // namespace backup

#endif
