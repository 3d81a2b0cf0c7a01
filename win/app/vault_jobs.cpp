#include "vault_jobs.h"

#include <cerrno>

#include "backup/backup.h"
#include "backup/restore.h"
#include "backup/vault_check.h"

namespace {

// The copy's bytes as the report's percentage, told only when it changes.
class PercentProgress : public CopyProgress {
  public:
    explicit PercentProgress(TransferReport &report) : report_(report) {}
    void Bytes(uint64_t done, uint64_t total) override {
        int percent = total ? static_cast<int>(done * 100 / total) : 0;
        if (percent == last_)
            return;
        last_ = percent;
        report_.Progress(percent);
    }

  private:
    TransferReport &report_;
    int last_ = -1;
};

// The library's outcome as the report's; where and what name the folder at
// fault and the step, for a failure.
JobOutcome Tell(const FolderOutcome &done, TransferReport &report, const std::string &where,
                const char *what, bool fullDiskFails) {
    JobOutcome outcome;
    outcome.notDeleted = done.leftovers;
    switch (done.kind) {
    case FolderOutcome::Done:
    case FolderOutcome::Nothing:
        break;
    case FolderOutcome::Cancelled:
        outcome.cancelled = true;
        outcome.result = kResultCancelled;
        break;
    case FolderOutcome::Failed:
        if (done.error == ENOSPC && !fullDiskFails) {
            report.DiskFull(where);
            outcome.diskFull = outcome.cancelled = true;
            outcome.result = kResultCancelled;
            break;
        }
        outcome.diskFull = done.error == ENOSPC;
        outcome.failed = true;
        outcome.result = kResultFailed;
        outcome.failure = {where, what, done.error};
        break;
    }
    if (outcome.failed)
        report.Failed(outcome);
    else
        report.Finished(outcome);
    return outcome;
}

class BackupJob : public JobUnit {
  public:
    BackupJob(std::string vaultFolder, std::string base, BackupRetention retention, bool checkFirst)
        : vaultFolder_(std::move(vaultFolder)), base_(std::move(base)), retention_(retention),
          checkFirst_(checkFirst) {}
    int TitleId() const override { return kTitleBackingUp; }
    std::atomic<bool> &CancelFlag() override { return cancel_; }
    JobOutcome Run(TransferReport &report) override {
        PercentProgress progress(report);
        progress.Bytes(0, 0); // the window shows 0% before the first piece
        if (checkFirst_) {
            int found = CheckMountedVault();
            if (found != 0) {
                FolderOutcome refused;
                refused.error = found < 0 ? errno : EIO;
                return Tell(refused, report, vaultFolder_,
                            found < 0 ? "the vault could not be checked"
                                      : "the vault is damaged: no backup was made",
                            true);
            }
        }
        FolderOutcome done = RunBackup(vaultFolder_, base_, retention_, progress, &cancel_);
        return Tell(done, report, base_, "the backup could not be made", false);
    }

  private:
    std::string vaultFolder_, base_;
    BackupRetention retention_;
    bool checkFirst_;
    std::atomic<bool> cancel_{false};
};

class RestoreJob : public JobUnit {
  public:
    RestoreJob(std::string backupCopy, std::string drive, std::function<void()> releaseCore)
        : backupCopy_(std::move(backupCopy)), drive_(std::move(drive)),
          releaseCore_(std::move(releaseCore)) {}
    int TitleId() const override { return kTitleRestoring; }
    std::atomic<bool> &CancelFlag() override { return cancel_; }
    JobOutcome Run(TransferReport &report) override {
        PercentProgress progress(report);
        progress.Bytes(0, 0);
        FolderOutcome done = RestoreVault(backupCopy_, drive_, releaseCore_, progress, &cancel_);
        return Tell(done, report, VaultFolderOf(drive_), "the backup could not be put in place",
                    true);
    }

  private:
    std::string backupCopy_, drive_;
    std::function<void()> releaseCore_;
    std::atomic<bool> cancel_{false};
};

} // namespace

JobUnitPtr MakeBackupJob(std::string vaultFolder, std::string base, BackupRetention retention,
                         bool checkFirst) {
    return std::make_shared<BackupJob>(std::move(vaultFolder), std::move(base), retention,
                                       checkFirst);
}

JobUnitPtr MakeRestoreJob(std::string backupCopy, std::string drive,
                          std::function<void()> releaseCore) {
    return std::make_shared<RestoreJob>(std::move(backupCopy), std::move(drive),
                                        std::move(releaseCore));
}
