// Formatting: the drive's vault folder removed with everything in it.
//
// Steps:
// 1. Let the storage core go of the vault (releaseCore) and hold the
//    vault's writer lock ourselves.
// 2. Rename the vault folder aside in one step and flush the drive's
//    folder: from here on the vault is gone; before, nothing has changed.
// 3. Delete the renamed folder; links in it are removed as links, never
//    followed. Then delete what earlier restores and formats left beside
//    the vault (backup/leftovers.h), named before step 2.
#ifndef BACKUP_FORMAT_H
#define BACKUP_FORMAT_H

#include <functional>
#include <string>

#include "backup/vault_folder.h"

namespace backup {

// Done once the vault folder is gone (leftovers names what step 3 could
// not delete); Nothing when the drive had no vault folder (an earlier
// format's leftovers are removed then too); Failed with nothing changed.
// releaseCore is called whatever the outcome.
FolderOutcome FormatVault(const std::string &drive, const std::function<void()> &releaseCore);

} // namespace backup

#endif
