// Restore and format cut off (killed, power lost) while the vault folder
// was out of its place: found and finished or undone before anything else
// looks at the drive, so that no command ever takes a drive whose vault is
// set aside for a drive without one.
//
// What a cut-off operation leaves, and what is done with it:
//
// - "<vault>.erasing" (or "-<k>"): a format renamed the vault aside and was
//   cut off while deleting it. The user confirmed the erase: the deletion
//   is finished.
// - No vault folder, and "<vault>.previous" (or "-<k>"): a restore was cut
//   off between its two renames. The set-aside vault goes back into place
//   (the newest one, when there are several): the restore is undone, never
//   finished, because the copy beside it was never opened in place and the
//   backup it came from is still in its slot, so the restore can simply be
//   run again. The vault in place is the only copy that never has to be
//   trusted on a guess.
// - A vault folder, and "<vault>.restoring": a restore was cut off before
//   or after its renames; the folder is a copy of a backup that is still in
//   its slot, and is deleted.
// - A vault folder, and "<vault>.previous": a restore was cut off after the
//   backup went into place, before the vault it replaced was deleted. That
//   vault is kept (it is no copy of anything) and named: the next restore or
//   format, which the user confirms, deletes it.
// - No vault folder and only "<vault>.restoring": a restore onto a drive
//   without a vault, cut off; whether the copy is complete is unknown, so
//   it is kept and named.
//
// A folder another program holds the vault's lock on (a restore or format
// under way now) is left alone. Each step returns what it did, and the
// caller says so in its own words.
#ifndef BACKUP_INTERRUPTED_SWAP_H
#define BACKUP_INTERRUPTED_SWAP_H

#include <string>
#include <vector>

namespace backup {

struct SwapRecovery {
    enum Kind {
        VaultPutBack,      // path: the set-aside vault, now back in place
        EraseFinished,     // path: the vault a cut-off format had set aside, now deleted
        CopyRemoved,       // path: a cut-off restore's copy, deleted
        ReplacedVaultKept, // path: a vault a restore replaced, kept beside the vault
        CopyKept,          // path: a cut-off restore's copy on a drive without a vault, kept
        Failed,            // path: what could not be put back or deleted; error
    } kind;
    std::string path;
    int error = 0;
};

// Looks beside the vault folder of drive and acts as above. Empty when
// nothing was cut off.
std::vector<SwapRecovery> RecoverInterruptedSwap(const std::string &drive);

} // namespace backup

#endif
