// The one runner of the program's jobs: transfers, backup and restore
// (job_unit.h). Every job is started by it, on the user-interface thread,
// and runs on a worker thread of its own; while one runs, a second is
// refused (the storage core needs its path operations serialised, two jobs
// would ask the user at once, and a backup or restore must see the vault
// folder still). The write-back of an edited file asks Busy() before it
// begins.
//
// Calling sequence (user-interface thread): Start -> (the report window's
// modal loop, which the report's Finished or Failed ends) -> Wait.
#ifndef APP_JOB_RUNNER_H
#define APP_JOB_RUNNER_H

#include <atomic>
#include <mutex>
#include <thread>

#include "drive_info.h"
#include "job_unit.h"
#include "transfer_report.h"

namespace app {

class JobRunner {
  public:
    enum class Start { Started, Busy, Refused };

    JobRunner() = default;
    // Cancels a running job and waits for it.
    ~JobRunner();
    JobRunner(const JobRunner &) = delete;
    JobRunner &operator=(const JobRunner &) = delete;

    // Refused: the unit's check refused it (a transfer that copies an item
    // onto itself or a folder into itself); the report has been told
    // (Refused) and nothing started. Busy: another job runs; nothing was
    // told. Started: the report hears the rest from the worker. report
    // must outlive the job.
    Start StartJob(JobUnitPtr unit, TransferReport &report);
    // A transfer job, as TransferUnit(job, drives).
    Start StartJob(TransferJobPtr job, TransferReport &report,
                   DriveInfoSource &drives = SystemDriveInfo());
    // Any thread.
    bool Busy() const { return busy_.load(); }
    // Sets the running job's cancel (drive removal, shutdown). Any thread.
    void CancelRunning();
    // Waits for the worker; the outcome of the last job.
    JobOutcome Wait();

  private:
    std::atomic<bool> busy_{false};
    std::thread worker_;
    std::mutex mutex_; // guards unit_ and outcome_
    JobUnitPtr unit_;
    JobOutcome outcome_;
};

// The program's runner.
JobRunner &ProgramJobRunner();

} // namespace app

#endif
