// How a running job talks to whoever watches it: a narrow interface with
// do-nothing defaults, called on the job's thread. It tells what happens
// (progress, a full drive, the end) and asks what a conflict or a failure
// means; each program answers in its own words (the first program sends
// its window messages to the progress window and waits for each; tests
// answer from a script). The engine never sees a window.
#ifndef APP_TRANSFER_REPORT_H
#define APP_TRANSFER_REPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "backup/vault_check.h"
#include "transfer_job.h"

namespace app {

// What a restore's check found in the backup that only the user can
// accept, before anything is replaced (vault_jobs.h).
using RestoreDoubt = backup::BackupDoubt;

struct ConflictAnswer {
    ConflictChoice choice = ConflictChoice::Replace;
    bool applyToAll = false; // every later conflict of the job takes the same answer
};

// How far a job is: bytes of the whole job and done, and the item it is at
// ("" when it is at none, such as a backup's copy).
struct JobProgress {
    uint64_t total = 0;
    uint64_t done = 0;
    std::string current;
    // done * 100 / total, truncated; 0 while nothing is to move.
    int Percent() const;
};

// Something of the source that the job did not transfer, and why in words.
struct LeftOutItem {
    std::string path;
    std::string why;
};

struct TransferFailure {
    std::string path; // the file or folder at fault
    std::string why;  // what failed, in words
    int error = 0;    // errno, when the system gave one
};

struct JobOutcome {
    StepResult result = StepResult::Done; // the last step's result
    Refusal refused = Refusal::None;
    bool failed = false; // ended with Failed
    bool cancelled = false;
    bool diskFull = false;
    TransferFailure failure;           // when failed
    std::vector<LeftOutItem> leftOut;  // special files, links to folders, unsafe names
    std::vector<std::string> tooLarge; // files over 4 GiB for a FAT destination
    // Failures the report answered Skip or SkipAll: the items stayed as
    // they were and the job went on.
    std::vector<TransferFailure> skipped;
    // Folders of ours a backup or restore could not delete afterwards (its
    // own or an earlier one's); the next one tries again.
    std::vector<std::string> notDeleted;
};

class TransferReport {
  public:
    virtual ~TransferReport() = default;
    // The job moved on: told whenever its percentage changes, and at most
    // a few times a second when only the current item does.
    virtual void Progress(const JobProgress & /*progress*/) {}
    // destination exists. Without anyone to ask, the job replaces.
    virtual ConflictAnswer Conflict(const std::string & /*destination*/, bool /*isDirectory*/) {
        return {};
    }
    // A source item (with everything below it) failed as failure says;
    // whatever of it moved before stays. Without anyone to ask, the job
    // stops.
    virtual FailureChoice Failure(const TransferFailure & /*failure*/) {
        return FailureChoice::Stop;
    }
    // A restore asks whether to go on with a backup its check doubts.
    // Without anyone to ask, it does not.
    virtual bool RestoreAnyway(RestoreDoubt /*doubt*/) { return false; }
    // The destination drive has less room than the file: the job stops.
    virtual void DiskFull(const std::string & /*destination*/) {}
    // The destination's file system cannot hold the file: it is left out.
    virtual void FileTooLarge(const std::string & /*source*/) {}
    // The job was refused before any data moved.
    virtual void Refused(Refusal /*why*/) {}
    // The last call of a job: one or the other.
    virtual void Finished(const JobOutcome & /*outcome*/) {}
    virtual void Failed(const JobOutcome & /*outcome*/) {}
};

// A report that watches the percentage: Percent is told only when it
// changes (the first time always).
class PercentReport : public TransferReport {
  public:
    void Progress(const JobProgress &progress) override {
        int percent = progress.Percent();
        if (percent == last_)
            return;
        last_ = percent;
        Percent(percent);
    }
    virtual void Percent(int /*percent*/) {}

  private:
    int last_ = -1;
};

} // namespace app

#endif
