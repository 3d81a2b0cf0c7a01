#include "interrupted_swap.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "leftovers.h"
#include "platform/os/host.h"
#include "vault_folder.h"

namespace backup {

namespace {

bool IsRealFolder(const std::string &path) {
    struct stat st;
    return os_host.lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder's writer lock, taken without waiting; false when another
// program holds it (an operation under way now) or the folder is gone.
bool TakeLock(FolderLock &lock, const std::string &folder) {
    return lock.Open(folder) == 0 && lock.Take() == 0;
}

int64_t ChangedAt(const std::string &path) {
    struct stat st;
    return os_host.lstat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
}

void Remove(const std::string &path, SwapRecovery::Kind done, std::vector<SwapRecovery> &steps) {
    if (RemoveLeftover(path) == 0)
        steps.push_back({done, path});
    else
        steps.push_back({SwapRecovery::Failed, path, errno});
}

} // namespace

std::vector<SwapRecovery> RecoverInterruptedSwap(const std::string &drive) {
    std::vector<SwapRecovery> steps;
    const std::string vault = VaultFolderOf(drive);

    // A format's set-aside vault: its deletion finished.
    for (const std::string &erasing : FoldersBesideVault(drive, ".erasing", true)) {
        FolderLock lock;
        if (TakeLock(lock, erasing))
            Remove(erasing, SwapRecovery::EraseFinished, steps);
    }

    std::vector<std::string> previous = FoldersBesideVault(drive, ".previous", true);
    // The newest first: the last restore's set-aside vault.
    std::sort(previous.begin(), previous.end(), [](const std::string &a, const std::string &b) {
        return ChangedAt(a) > ChangedAt(b);
    });
    struct stat st;
    bool vaultThere = os_host.lstat(vault.c_str(), &st) == 0;
    if (!vaultThere && errno == ENOENT) {
        // A restore cut off between its renames: the vault goes back.
        for (const std::string &aside : previous) {
            FolderLock lock;
            if (!TakeLock(lock, aside))
                return steps; // a restore under way now holds it
            if (os_host.rename_noreplace(aside.c_str(), vault.c_str()) < 0) {
                steps.push_back({SwapRecovery::Failed, aside, errno});
                return steps;
            }
            FlushFolder(drive);
            steps.push_back({SwapRecovery::VaultPutBack, aside});
            vaultThere = true;
            break;
        }
    }
    const std::string staging = vault + ".restoring";
    if (!vaultThere || !IsRealFolder(vault)) {
        if (IsRealFolder(staging))
            steps.push_back({SwapRecovery::CopyKept, staging});
        return steps;
    }

    // With the vault in place: its lock tells whether a restore is under
    // way now; if not, a copy beside it is a cut-off restore's.
    FolderLock lock;
    if (!TakeLock(lock, vault))
        return steps;
    if (IsRealFolder(staging))
        Remove(staging, SwapRecovery::CopyRemoved, steps);
    for (const std::string &aside : previous) {
        FolderLock asideLock; // held by a restore that is deleting it now
        if (TakeLock(asideLock, aside))
            steps.push_back({SwapRecovery::ReplacedVaultKept, aside});
    }
    return steps;
}

} // namespace backup
