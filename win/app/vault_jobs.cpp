/*
 * Wraps backup and restore as job units whose Run does the work on the runner's worker while
 * CancelFlag lets another thread stop it. Each Run feeds the library's steps into one percentage
 * and ends through TellFolderOutcome, whatever the result. A backup is one optional check and one
 * call; a restore has a fixed order: key id, release of the core, folder lock, check, questions,
 * swap. Both classes are private to this file, so the two Make functions are the way to get one.
 */
#include "vault_jobs.h"

#include <cerrno>
#include <vector>

#include "app/folder_jobs.h"
#include "backup/backup.h"
#include "backup/restore.h"
#include "backup/unfinished_note.h"
#include "backup/vault_check.h"
#include "fs/fs.h"

using namespace backup;
using namespace app;

namespace winapp {

namespace {

class BackupJob : public JobUnit {
  public:
    BackupJob(std::string vaultFolder, std::string base, BackupRetention retention, bool checkFirst)
        : vaultFolder_(std::move(vaultFolder)), base_(std::move(base)), retention_(retention),
          checkFirst_(checkFirst) {}
    JobKind Kind() const override { return JobKind::Backup; }
    std::atomic<bool> &CancelFlag() override { return cancel_; }
    JobOutcome Run(TransferReport &report) override {
        PercentProgress progress(report);
        progress.Bytes(0, 0); // the window shows 0% before the first piece
        if (checkFirst_) {
            // A negative result means the check could not run and errno holds the cause. A
            // positive one means damage, which sets no errno, so EIO stands for it: -1 reports
            // errno, 3 reports EIO. Both return before RunBackup is reached.
            int found = CheckMountedVault();
            if (found != 0) {
                FolderOutcome refused;
                refused.error = found < 0 ? errno : EIO;
                return TellFolderOutcome(refused, report, vaultFolder_,
                                         found < 0 ? "the vault could not be checked"
                                                   : "the vault is damaged: no backup was made",
                                         true);
            }
        }
        FolderOutcome done = RunBackup(vaultFolder_, base_, retention_, progress, &cancel_);
        return TellFolderOutcome(done, report, base_, "the backup could not be made", false);
    }

  private:
    std::string vaultFolder_, base_;
    BackupRetention retention_;
    bool checkFirst_;
    // Atomic because the flag is set from outside through CancelFlag while Run is working.
    std::atomic<bool> cancel_{false};
};

// Whether the vault now in drive's vault folder opens with password, as the
// program's next login would open it; the core is unmounted afterwards.
int OpensInPlace(const std::string &drive, const SecretText &password) {
    // A positive result is itself the error number and is copied to errno. With 0 the exclusive
    // lock and the login follow, and the first that fails leaves r at -1.
    int m = fs_mount(drive.c_str());
    int r = -1;
    if (m > 0)
        errno = m;
    else if (m == 0 && fs_lock(FS_LOCK_EXCLUSIVE) == 0 && fs_login(password.c_str()) >= 0)
        r = 0;
    // fs_umount runs on every path and may change errno, so the cause of a failure is carried
    // across it for the caller.
    int err = errno;
    fs_umount();
    errno = err;
    return r;
}

class RestoreJob : public JobUnit {
  public:
    RestoreJob(std::string backupCopy, std::string drive, std::function<void()> releaseCore,
               const SecretText &password)
        : backupCopy_(std::move(backupCopy)), drive_(std::move(drive)),
          releaseCore_(std::move(releaseCore)), password_(password.Text()) {}
    JobKind Kind() const override { return JobKind::Restore; }
    std::atomic<bool> &CancelFlag() override { return cancel_; }
    JobOutcome Run(TransferReport &report) override {
        PercentProgress progress(report);
        progress.Bytes(0, 0);
        const std::string vault = VaultFolderOf(drive_);

        // 1. The vault's keys, then its lock.
        VaultVerdict current;
        // Must come before releaseCore_, since the key id is read from the core while it is logged
        // in. If the read fails, current keeps its default opening and DoubtsAbout compares
        // against that.
        if (fs_key_id(current.keyId) == 0)
            current.opening = VaultVerdict::Opened;
        FolderLock lock;
        // The result and errno are saved here because releaseCore_ runs before they are looked at
        // and may overwrite errno.
        bool opened = lock.Open(vault) == 0;
        int openError = errno;
        // Called even when the lock could not be opened, so the core is let go on every path. Take
        // comes after it, as the core holds the vault's lock until then.
        if (releaseCore_)
            releaseCore_();
        if (!opened || lock.Take() < 0)
            return TellFolderOutcome(FailedWith(opened ? errno : openError), report, vault,
                                     "the vault's lock could not be taken", true);

        // 2. The check, and what the user accepts of it.
        progress.Part(0, 50);
        VaultVerdict backup = CheckVaultFolder(
            backupCopy_, password_.c_str(), {},
            [&progress](uint64_t done, uint64_t total) { progress.Bytes(done, total); });
        if (backup.opening == VaultVerdict::NoVault)
            return TellFolderOutcome(FailedWith(ENOENT), report, backupCopy_,
                                     "the folder holds no vault", true);
        if (backup.opening == VaultVerdict::Unreadable)
            return TellFolderOutcome(FailedWith(backup.error), report, backupCopy_,
                                     "the backup could not be checked", true);
        FolderOutcome declined;
        declined.kind = FolderOutcome::Cancelled;
        // Looked at before the questions, so a user who cancelled during the check is not asked
        // about its doubts.
        if (cancel_)
            return TellFolderOutcome(declined, report, vault, "", true);
        // The first refusal ends the job, and later doubts are then not put to the user.
        for (RestoreDoubt doubt : DoubtsAbout(backup, current))
            if (!report.RestoreAnyway(doubt))
                return TellFolderOutcome(declined, report, vault, "", true);

        // 3. The copy and the swap; the lock held here stands for the core's.
        progress.Part(50, 100);
        // Stays empty for a backup that did not open during the check: the same password would
        // fail again in place, and the swap the user agreed to would be undone.
        std::function<int()> opens;
        if (backup.opening == VaultVerdict::Opened)
            opens = [this] { return OpensInPlace(drive_, password_); };
        FolderOutcome done =
            RestoreVault(backupCopy_, drive_, nullptr, progress, &cancel_, {}, opens);
        return TellFolderOutcome(done, report, vault, "the backup could not be put in place", true);
    }

  private:
    std::string backupCopy_, drive_;
    std::function<void()> releaseCore_;
    SecretText password_;
    std::atomic<bool> cancel_{false};
};

} // namespace

JobUnitPtr MakeBackupJob(std::string vaultFolder, std::string base, BackupRetention retention,
                         bool checkFirst) {
    return std::make_shared<BackupJob>(std::move(vaultFolder), std::move(base), retention,
                                       checkFirst);
}

JobUnitPtr MakeRestoreJob(std::string backupCopy, std::string drive,
                          std::function<void()> releaseCore, const SecretText &password) {
    return std::make_shared<RestoreJob>(std::move(backupCopy), std::move(drive),
                                        std::move(releaseCore), password);
}

} // namespace winapp
