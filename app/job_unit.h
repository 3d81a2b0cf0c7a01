// What the one job runner runs: a unit of work of a kind (which its
// program titles the progress by), a check before it starts, a cancel flag and a report.
// A transfer job is one such unit; backup and restore are others
// (vault_jobs.h). The runner knows nothing else of what a unit does.
//
// Calling sequence: CheckBeforeStart on the user-interface thread; then Run
// once, on the runner's worker, telling the report as it goes and ending
// with the report's Finished or Failed. CancelFlag may be set from any
// thread at any time (the window's Cancel, drive removal, shutdown): the
// unit stops at its next step and ends as cancelled.
#ifndef APP_JOB_UNIT_H
#define APP_JOB_UNIT_H

#include <atomic>
#include <memory>

#include "drive_info.h"
#include "transfer_report.h"

namespace app {

class JobUnit {
  public:
    virtual ~JobUnit() = default;
    // What the unit is, which its program titles the progress by.
    virtual JobKind Kind() const = 0;
    // Why the unit must not start (nothing has moved yet); Refusal::None
    // when it may.
    virtual Refusal CheckBeforeStart() const { return Refusal::None; }
    virtual std::atomic<bool> &CancelFlag() = 0;
    // The whole unit; the outcome is the one given to the report's last
    // call.
    virtual JobOutcome Run(TransferReport &report) = 0;
};
using JobUnitPtr = std::shared_ptr<JobUnit>;

// A transfer job as a unit: its cancel flag is the job's own (so a window
// holding the job and the runner stop the same job), and it is refused as
// CheckJobPaths says. drives must outlive the unit.
JobUnitPtr TransferUnit(TransferJobPtr job, DriveInfoSource &drives = SystemDriveInfo());

} // namespace app

#endif
