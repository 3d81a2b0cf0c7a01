// Renaming a vault entry, never over another one.
//
// The core holds two names equal apart from letter case to be one entry:
// it refuses "a.txt" to "A.txt" in one folder as a clash with the entry
// itself. Such a rename goes through a spare name in the same folder
// ("A.txt.renaming-N", the first one unused) and, when the second step
// fails, back to the old name, so the entry ends under one of its two names.
// Any other target that is taken, whatever its letter case, fails with
// EEXIST and nothing changes.
#ifndef APP_VAULT_RENAME_H
#define APP_VAULT_RENAME_H

#include <string>

namespace app {

// Renames (or moves) the vault entry at from to to. 0, or -1 with errno;
// the same path byte for byte does nothing and succeeds.
int RenameVaultEntry(const std::string &from, const std::string &to);

// Whether from and to are one folder's entry under names equal apart from
// letter case (and not equal byte for byte).
bool IsCaseOnlyRename(const std::string &from, const std::string &to);

} // namespace app

#endif
