// What the vault pane does to one item, without windows: a new folder and
// a rename within the item's folder. Each returns 0 or the number of the
// message to show; a change the drive refuses says why (a full drive is
// the one the user can mend).
#ifndef WIN_APP_VAULT_EDITS_H
#define WIN_APP_VAULT_EDITS_H

#include <string>

#include "app/side_tree.h"

namespace winapp {

// The drive has no room for the vault to record a change.
constexpr int kMsgVaultFull = 824;

// The message for a change of the vault that failed with err: 5101 for a
// name taken, 824 for a full drive, else 819.
int VaultChangeMessage(int err);

// Makes the folder typed in folder (a vault path, "" or "/" the root).
// 5007 for a name that is no name, 5101 when it is taken.
int MakeVaultFolder(const std::string &folder, const std::string &typed);

// Renames item to the typed name (a file keeps its extension). A name that
// differs only in letter case is a rename too: the vault compares names
// without regard to case, so it goes through a spare name. *newName
// receives the name given.
int RenameVaultItem(const app::FileEntry &item, const std::string &typed, std::string *newName);

} // namespace winapp

#endif
