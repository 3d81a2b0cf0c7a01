/*
 * Runs one transfer job at a time on a worker thread. busy_ admits a single job, while mutex_
 * guards job_ and outcome_, which the worker shares with CancelRunning and Wait.
 */
#include "job_runner.h"

#include "transfer_engine.h"

// Cancelling first keeps the join short; destroying a joinable std::thread would end the program.
JobRunner::~JobRunner() {
    CancelRunning();
    Wait();
}

JobRunner::Start JobRunner::StartJob(TransferJobPtr job, TransferReport &report,
                                     DriveInfoSource &drives) {
    bool idle = false;
    if (!busy_.compare_exchange_strong(idle, true))
        return Start::Busy;
    if (worker_.joinable())
        worker_.join(); // the last job's worker has ended already
    // Refused before any window opens and before any data moves.
    if (Refusal why = CheckJobPaths(*job); why != kRefuseNone) {
        // Without this reset every later start would answer Busy.
        busy_ = false;
        report.Refused(why);
        return Start::Refused;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = job;
    }
    // report and drives are captured by reference, so they must outlive the job.
    worker_ = std::thread([this, job, &report, &drives] {
        JobOutcome outcome = RunTransferJob(*job, report, drives);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            outcome_ = std::move(outcome);
            job_.reset();
        }
        busy_ = false;
    });
    return Start::Started;
}

void JobRunner::CancelRunning() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (job_)
        job_->state.cancel = true;
}

JobOutcome JobRunner::Wait() {
    if (worker_.joinable())
        worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return outcome_;
}

JobRunner &ProgramJobRunner() {
    static JobRunner runner;
    return runner;
}
