// What the computer pane does to the files it shows, without windows:
// rename (never replacing anything), delete (a link goes as itself, what it
// points to is never touched) and opening a file with its default
// application. Each returns 0 or the number of the message to show.
#ifndef WIN_APP_COMPUTER_FILES_H
#define WIN_APP_COMPUTER_FILES_H

#include <functional>
#include <string>
#include <vector>

#include "app/side_tree.h"

namespace winapp {

// A double-clicked computer file that is no longer there.
constexpr int kMsgFileVanished = 5401;
// An operation failed (a delete stopped half-way, a rename refused).
constexpr int kMsgOperationFailed = 819;

// The contents of a computer folder as the pane, the chooser and the
// folder tree show them: folders first, then by name, without hidden
// entries (names starting with '.'; jobs still copy them). Empty when the
// folder cannot be listed: a part of a listing is never shown as the
// folder.
app::FileEntryList ListComputerFolder(const std::string &folder);
// The same; false when the folder cannot be listed.
bool ListShownComputerFolder(const std::string &folder, app::FileEntryList *out);

// Renames item within its folder to the typed name (a file keeps its
// extension). 5007 for a name that is no name, 5101 when the new name is
// taken, also when another program created it a moment ago: nothing is
// replaced. *newName receives the name given.
int RenameComputerItem(const app::FileEntry &item, const std::string &typed, std::string *newName);

// Deletes the items in order, folders with everything below them. A link,
// to a file or a folder, is removed as itself. Stops at the first failure
// with 819; what was not reached is kept.
int DeleteComputerItems(const std::vector<const app::FileEntry *> &items);

// Opens path with launch (the default application); kMsgFileVanished when
// nothing is at path any more, 819 when launch fails (*error says why).
using Launcher = std::function<bool(const std::string &path, std::string *error)>;
int OpenComputerFile(const std::string &path, const Launcher &launch, std::string *error);

} // namespace winapp

#endif
