#include "restore.h"

#include <cerrno>

#include "leftovers.h"
#include "platform/os/host.h"

namespace backup {

namespace {

FolderOutcome Failure(int error) {
    FolderOutcome out;
    out.kind = FolderOutcome::Failed;
    out.error = error;
    return out;
}

FolderOutcome Abandon(const std::string &staging, int error) {
    RemoveLeftover(staging);
    return Failure(error);
}

} // namespace

FolderOutcome RestoreVault(const std::string &backupCopy, const std::string &drive,
                           const std::function<void()> &releaseCore, CopyProgress &progress,
                           const std::atomic<bool> *cancel, const CopyCheck &check,
                           const std::function<int()> &opensInPlace) {
    const std::string vault = VaultFolderOf(drive);

    // 1. The copy, on the drive.
    const std::string staging = vault + ".restoring";
    if (RemoveLeftover(staging) < 0)
        return Failure(errno);
    CopyResult copied = CopyVaultFolder(backupCopy, staging, progress, cancel);
    if (copied == CopyResult::Failed)
        return Failure(errno);
    if (copied == CopyResult::Cancelled || (cancel && cancel->load())) {
        RemoveLeftover(staging);
        FolderOutcome out;
        out.kind = FolderOutcome::Cancelled;
        return out;
    }
    if (check && check(backupCopy, staging) < 0)
        return Abandon(staging, errno);

    // 2. The lock. A drive without a vault (formatted meanwhile) has
    //    nothing to lock.
    FolderLock lock;
    bool hadVault = lock.Open(vault) == 0;
    if (!hadVault && errno != ENOENT)
        return Abandon(staging, errno);
    if (releaseCore) {
        releaseCore();
        if (hadVault && lock.Take() < 0)
            return Abandon(staging, errno);
    } else {
        lock.Release(); // the caller's core holds the lock
    }

    // 3. The swap.
    std::string aside;
    if (hadVault) {
        aside = UnusedPathBeside(vault, ".previous");
        if (os_host.rename_noreplace(vault.c_str(), aside.c_str()) < 0)
            return Abandon(staging, errno);
    }
    if (os_host.rename_noreplace(staging.c_str(), vault.c_str()) < 0) {
        int err = errno;
        if (hadVault)
            os_host.rename_noreplace(aside.c_str(), vault.c_str());
        return Abandon(staging, err);
    }
    FlushFolder(drive);

    // 4. The restored vault opens before the old one goes; if it does not,
    //    the old one goes back.
    if (opensInPlace && opensInPlace() < 0) {
        int err = errno;
        if (os_host.rename_noreplace(vault.c_str(), staging.c_str()) == 0 &&
            (!hadVault || os_host.rename_noreplace(aside.c_str(), vault.c_str()) == 0))
            FlushFolder(drive);
        return Abandon(staging, err);
    }
    lock.Release();

    // 5. The old vault, which is one of the leftovers now that the restored
    //    vault is in place, and any an earlier restore or format left.
    FolderOutcome out;
    out.kind = FolderOutcome::Done;
    out.result = vault;
    out.leftovers = RemoveLeftovers(FindDriveLeftovers(drive));
    return out;
}

} // namespace backup
