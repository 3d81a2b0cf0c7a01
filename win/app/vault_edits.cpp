#include "vault_edits.h"

#include <cerrno>

#include "app/paths.h"
#include "app/side.h"
#include "computer_files.h"
#include "fs/fs.h"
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

// A name in folder that nothing uses, for a rename in two steps.
static std::string SpareName(const std::string &folder, const std::string &name) {
    for (int n = 0;; ++n) {
        std::string spare = JoinPath(folder, name + ".renaming-" + std::to_string(n));
        if (!SideExists({spare, false}) || n > 100)
            return spare; // past 100 the rename reports the clash
    }
}

// The core refuses a rename onto a name equal apart from letter case (it
// is the same entry): "a.txt" to "A.txt" goes through a spare name, and
// back to the old name when the second step fails.
static int RenameCase(const std::string &from, const std::string &to) {
    const std::string spare = SpareName(PathParent(to), PathFileName(to));
    if (fs_rename(from.c_str(), spare.c_str()) < 0)
        return -1;
    if (fs_rename(spare.c_str(), to.c_str()) == 0)
        return 0;
    int err = errno;
    fs_rename(spare.c_str(), from.c_str());
    errno = err;
    return -1;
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
        return RenameCase(item.fullPath, target) == 0 ? 0 : VaultChangeMessage(errno);
    if (SideExists({target, false}))
        return kMsgNameExists;
    return SideRename(item.fullPath, target, false) == 0 ? 0 : VaultChangeMessage(errno);
}

} // namespace winapp
