#include "folder_jobs.h"

#include <cerrno>

#include "backup/unfinished_note.h"

namespace app {

using namespace backup;

FolderOutcome FailedWith(int error) {
    FolderOutcome out;
    out.kind = FolderOutcome::Failed;
    out.error = error;
    return out;
}

// The backup library's outcome as the report's; where and what name the folder at
// fault and the step, for a failure.
JobOutcome TellFolderOutcome(const FolderOutcome &done, TransferReport &report,
                             const std::string &where, const char *what, bool fullDiskFails) {
    JobOutcome outcome;
    outcome.notDeleted = done.leftovers;
    switch (done.kind) {
    case FolderOutcome::Done:
    case FolderOutcome::Nothing:
        break;
    case FolderOutcome::Cancelled:
        outcome.cancelled = true;
        outcome.result = StepResult::Cancelled;
        break;
    case FolderOutcome::Failed:
        if (done.error == ENOSPC && !fullDiskFails) {
            report.DiskFull(where);
            outcome.diskFull = outcome.cancelled = true;
            outcome.result = StepResult::Cancelled;
            break;
        }
        outcome.diskFull = done.error == ENOSPC;
        outcome.failed = true;
        outcome.result = StepResult::Failed;
        outcome.failure = {where, what, done.error};
        break;
    }
    if (outcome.failed)
        report.Failed(outcome);
    else
        report.Finished(outcome);
    return outcome;
}

namespace {

class TidyJob : public JobUnit {
  public:
    JobKind Kind() const override { return JobKind::Tidy; }
    std::atomic<bool> &CancelFlag() override { return cancel_; }
    JobOutcome Run(TransferReport &report) override {
        PercentProgress progress(report);
        progress.Bytes(0, 0);
        TidyResult tidy = TidyUnfinishedWrite(
            [&progress](uint64_t done, uint64_t total) { progress.Bytes(done, total); });
        FolderOutcome done;
        done.kind = FolderOutcome::Done;
        if (tidy == TidyResult::Failed)
            done = FailedWith(errno);
        return TellFolderOutcome(done, report, "", "the vault could not be tidied", true);
    }

  private:
    // The core's check cannot stop half-way; a cancel is not looked at.
    std::atomic<bool> cancel_{false};
};

} // namespace

JobUnitPtr MakeTidyJob() {
    return std::make_shared<TidyJob>();
}

} // namespace app
