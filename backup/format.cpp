#include "format.h"

#include <sys/stat.h>

#include <cerrno>

#include "backup/leftovers.h"
#include "platform/os/host.h"

namespace backup {

FolderOutcome FormatVault(const std::string &drive, const std::function<void()> &releaseCore) {
    const std::string vault = VaultFolderOf(drive);
    FolderOutcome out;

    // 1. The lock passes from the core to us. Whatever sits at the vault's
    //    name (a link put there included) is what is removed.
    struct stat st;
    if (os_host.lstat(vault.c_str(), &st) < 0) {
        out.error = errno;
        out.kind = errno == ENOENT ? FolderOutcome::Nothing : FolderOutcome::Failed;
        releaseCore();
        if (out.kind == FolderOutcome::Nothing)
            out.leftovers = RemoveLeftovers(FindDriveLeftovers(drive));
        return out;
    }
    FolderLock lock;
    bool isFolder = S_ISDIR(st.st_mode);
    if (isFolder && lock.Open(vault) < 0) {
        out.error = errno;
        releaseCore();
        return out;
    }
    releaseCore();
    if (isFolder && lock.Take() < 0) {
        out.error = errno;
        return out;
    }

    // What earlier restores or formats left beside the vault, named while
    // the vault is there (which tells an old vault set aside from the only
    // copy of one); removed only once this format has gone through.
    std::vector<std::string> earlier = FindDriveLeftovers(drive);

    // 2. Out of its place, in one step.
    std::string doomed = UnusedPathBeside(vault, ".erasing");
    if (os_host.rename_noreplace(vault.c_str(), doomed.c_str()) < 0) {
        out.error = errno;
        return out;
    }
    FlushFolder(drive);
    lock.Release();

    // 3. The contents, then the earlier leftovers.
    out.kind = FolderOutcome::Done;
    if (RemoveLeftover(doomed) < 0)
        out.leftovers.push_back(doomed);
    for (const std::string &path : RemoveLeftovers(earlier))
        out.leftovers.push_back(path);
    return out;
}

} // namespace backup
