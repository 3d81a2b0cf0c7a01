#include "backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fs/fs_format.h"
#include "leftovers.h"
#include "platform/os/host.h"
#include "platform/os/safe_write.h"

namespace backup {

namespace {

FolderOutcome Failure() {
    FolderOutcome out;
    out.kind = FolderOutcome::Failed;
    out.error = errno;
    return out;
}

// Removes the unfinished copy, keeping the reason of the failure.
FolderOutcome Abandon(const std::string &partial, FolderOutcome out) {
    RemoveLeftover(partial);
    return out;
}

// The mark of a copy of a damaged vault, flushed with the copy.
int WriteDamagedMark(const std::string &slot) {
    std::string path = JoinFolder(slot, kDamagedMarkName);
    int fd = os_host.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    int r = os::write_all(fd, kDamagedMarkText, strlen(kDamagedMarkText));
    if (r == 0)
        r = fsync(fd);
    int err = errno;
    os_host.close(fd);
    errno = err;
    return r;
}

} // namespace

FolderOutcome RunBackup(const std::string &vaultFolder, const std::string &base,
                        const BackupRetention &retention, CopyProgress &progress,
                        const std::atomic<bool> *cancel, const CopyCheck &check, bool damaged) {
    // 1. The base folder, what earlier backups left in it, and the slot.
    if (os::make_host_folders(base, 0700) < 0)
        return Failure();
    PutBackReplacedSlots(base);
    std::vector<std::string> leftovers = RemoveLeftovers(FindSlotLeftovers(base));
    SlotChoice choice = ChooseBackupSlot(ListBackupSlots(base), retention);
    if (choice.number < 0) {
        FolderOutcome out;
        out.kind = FolderOutcome::Nothing;
        out.leftovers = leftovers;
        return out;
    }
    std::string slot = JoinFolder(base, SlotName(choice.number));

    // 2. The copy, beside the slots. One a cut-off backup left is ours.
    std::string partial = slot + ".incomplete";
    if (RemoveLeftover(partial) < 0 || os_host.mkdir(partial.c_str(), 0700) < 0)
        return Failure();
    CopyResult copied = CopyVaultFolder(vaultFolder, BackupCopyIn(partial), progress, cancel);
    // A cancel that came after the last piece still counts: the user was
    // told the backup stopped.
    if (copied == CopyResult::Done && cancel && cancel->load())
        copied = CopyResult::Cancelled;
    if (copied != CopyResult::Done) {
        FolderOutcome out = Failure();
        if (copied == CopyResult::Cancelled)
            out.kind = FolderOutcome::Cancelled;
        return Abandon(partial, out);
    }
    if (check && check(vaultFolder, BackupCopyIn(partial)) < 0)
        return Abandon(partial, Failure());
    if (damaged && WriteDamagedMark(partial) < 0)
        return Abandon(partial, Failure());

    // 3. Into place; the replaced slot goes only after the new one is there.
    std::string aside;
    if (choice.replaces) {
        aside = UnusedPathBeside(slot, ".replaced");
        if (os_host.rename_noreplace(slot.c_str(), aside.c_str()) < 0)
            return Abandon(partial, Failure());
    }
    if (os_host.rename_noreplace(partial.c_str(), slot.c_str()) < 0) {
        FolderOutcome out = Failure();
        if (!aside.empty())
            os_host.rename_noreplace(aside.c_str(), slot.c_str());
        return Abandon(partial, out);
    }
    FlushFolder(base);
    FolderOutcome out;
    out.kind = FolderOutcome::Done;
    out.result = slot;
    out.leftovers = leftovers;
    if (!aside.empty() && RemoveLeftover(aside) < 0)
        out.leftovers.push_back(aside);
    return out;
}

} // namespace backup
