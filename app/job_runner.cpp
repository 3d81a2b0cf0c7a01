#include "job_runner.h"

namespace app {

JobRunner::~JobRunner() {
    CancelRunning();
    Wait();
}

JobRunner::Start JobRunner::StartJob(JobUnitPtr unit, TransferReport &report) {
    bool idle = false;
    if (!busy_.compare_exchange_strong(idle, true))
        return Start::Busy;
    if (worker_.joinable())
        worker_.join(); // the last job's worker has ended already
    // Refused before any window opens and before any data moves.
    if (Refusal why = unit->CheckBeforeStart(); why != Refusal::None) {
        busy_ = false;
        report.Refused(why);
        return Start::Refused;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        unit_ = unit;
    }
    worker_ = std::thread([this, unit, &report] {
        JobOutcome outcome = unit->Run(report);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            outcome_ = std::move(outcome);
            unit_.reset();
        }
        busy_ = false;
    });
    return Start::Started;
}

JobRunner::Start JobRunner::StartJob(TransferJobPtr job, TransferReport &report,
                                     DriveInfoSource &drives) {
    return StartJob(TransferUnit(std::move(job), drives), report);
}

void JobRunner::CancelRunning() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (unit_)
        unit_->CancelFlag() = true;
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

} // namespace app
