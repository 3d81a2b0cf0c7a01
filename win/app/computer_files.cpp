#include "computer_files.h"

#include <algorithm>
#include <cerrno>

#include "app/paths.h"
#include "app/side.h"
#include "typed_names.h"

using namespace app;

namespace winapp {

bool ListShownComputerFolder(const std::string &folder, FileEntryList *out) {
    FileEntryList entries;
    if (!SideListDir(entries, folder, true, false))
        return false;
    // A name starting with '.' is this system's way of hiding a file.
    std::erase_if(entries, [](const auto &e) { return e->name.starts_with('.'); });
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        if (a->isDirectory != b->isDirectory)
            return a->isDirectory;
        return a->name < b->name;
    });
    *out = std::move(entries);
    return true;
}

FileEntryList ListComputerFolder(const std::string &folder) {
    FileEntryList entries;
    return ListShownComputerFolder(folder, &entries) ? std::move(entries) : FileEntryList();
}

int RenameComputerItem(const FileEntry &item, const std::string &typed, std::string *newName) {
    const std::string name = RenamedName(item.name, typed, item.isDirectory && !item.isLink);
    if (!IsTypedNameValid(typed) || !IsTypedNameValid(name))
        return kMsgNameInvalid;
    const std::string folder = PathParent(item.fullPath).empty() ? "/" : PathParent(item.fullPath);
    const std::string target = JoinPath(folder, name);
    *newName = name;
    if (target == item.fullPath)
        return 0;
    // The rename itself refuses an existing target, so a file created under
    // the new name after any check of ours is never replaced.
    if (SideRename(item.fullPath, target, true) != 0)
        return errno == EEXIST ? kMsgNameExists : kMsgOperationFailed;
    return 0;
}

int DeleteComputerItems(const std::vector<const FileEntry *> &items) {
    for (const FileEntry *e : items) {
        // lstat's view: a link to a folder is not a folder here.
        bool folder = e->isDirectory && !e->isLink;
        int r = folder ? SideDeleteTree(e->fullPath, true) : SideDeleteFile({e->fullPath, true});
        if (r != 0)
            return kMsgOperationFailed;
    }
    return 0;
}

int OpenComputerFile(const std::string &path, const Launcher &launch, std::string *error) {
    if (!SideExists({path, true}))
        return kMsgFileVanished;
    return launch(path, error) ? 0 : kMsgOperationFailed;
}

} // namespace winapp
