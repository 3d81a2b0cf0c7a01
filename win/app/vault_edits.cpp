#include "vault_edits.h"

#include <cerrno>

#include "app/paths.h"
#include "app/side.h"
#include "app/vault_rename.h"
#include "computer_files.h"
#include "fs/fs_format.h"
#include "typed_names.h"

using namespace app;

namespace winapp {

int VaultChangeMessage(int err) {
    if (err == EEXIST)
        return kMsgNameExists;
    if (err == ENOSPC)
        return kMsgVaultFull;
    return kMsgOperationFailed;
}

int MakeVaultFolder(const std::string &folder, const std::string &typed) {
    if (!IsTypedNameValid(typed))
        return kMsgNameInvalid;
    const std::string path = JoinPath(folder, typed);
    if (SideExists({path, false}))
        return kMsgNameExists;
    return SideMakeDir({path, false}) == 0 ? 0 : VaultChangeMessage(errno);
}

int RenameVaultItem(const FileEntry &item, const std::string &typed, std::string *newName) {
    const std::string name = RenamedName(item.name, typed, item.isDirectory);
    if (!IsTypedNameValid(typed) || !IsTypedNameValid(name))
        return kMsgNameInvalid;
    *newName = name;
    if (name == item.name)
        return 0;
    // The item's own folder: a search shows items from folders below.
    const std::string folder = PathParent(item.fullPath);
    const std::string target = JoinPath(folder, name);
    if (fs_names_equal(name, item.name))
        return RenameVaultEntry(item.fullPath, target) == 0 ? 0 : VaultChangeMessage(errno);
    if (SideExists({target, false}))
        return kMsgNameExists;
    return SideRename(item.fullPath, target, false) == 0 ? 0 : VaultChangeMessage(errno);
}

} // namespace winapp
