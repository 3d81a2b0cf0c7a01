/*
 * Starts a job's worker from within its progress window's Run, waits for the outcome, and keeps
 * the runner and window in g_running so that a stop from elsewhere finds both. The four
 * Start...Job calls build a transfer job and pass through RunTransferWithProgress to
 * RunJobWithProgress. StartReportedJob and EndReportedJob bracket a job without a progress window.
 * g_running has no lock, so it belongs to one thread.
 */
#include "win/ui/transfer_jobs.h"

#include "win/ui/message_wnd.h"
#include "win/ui/progress_wnd.h"

using namespace app;

namespace vui {

namespace {

// The job running now and its progress window (none for a job whose own
// window reports it): one at a time, on the user-interface thread.
struct RunningTransfer {
    JobRunner *runner = nullptr;
    // Points at a local of RunJobWithProgress, so the record must be cleared before that call
    // returns.
    CProcessWnd *window = nullptr;
};
RunningTransfer g_running;

} // namespace

JobOutcome RunJobWithProgress(ui::CWindowWnd *owner, JobUnitPtr unit, JobRunner &runner) {
    JobOutcome refused;
    if (Refusal why = unit->CheckBeforeStart(); why != Refusal::None) {
        ShowMessageWarningId(owner, RefusalMessageId(why));
        refused.refused = why;
        refused.result = StepResult::Cancelled;
        return refused;
    }
    CProcessWnd window(unit);
    ProgressWindowReport report(window);
    // Busy stands until the callback has run, so a window that never starts the job counts as not
    // started and Wait is not reached.
    JobRunner::Start started = JobRunner::Start::Busy;
    window.Run(owner, [&] {
        started = runner.StartJob(unit, report);
        if (started == JobRunner::Start::Started)
            g_running = {&runner, &window};
        return started;
    });
    if (started != JobRunner::Start::Started) {
        refused.result = StepResult::Cancelled;
        return refused;
    }
    // Wait comes before report and window go out of scope, because the worker reports through
    // them.
    JobOutcome outcome = runner.Wait();
    if (g_running.window == &window)
        g_running = {};
    return outcome;
}

JobOutcome RunTransferWithProgress(ui::CWindowWnd *owner, TransferJobPtr job, JobRunner &runner,
                                   DriveInfoSource &drives) {
    return RunJobWithProgress(owner, TransferUnit(std::move(job), drives), runner);
}

JobRunner::Start StartReportedJob(JobUnitPtr unit, TransferReport &report, JobRunner &runner) {
    JobRunner::Start started = runner.StartJob(std::move(unit), report);
    if (started == JobRunner::Start::Started)
        g_running = {&runner, nullptr};
    return started;
}

JobOutcome EndReportedJob(JobRunner &runner) {
    JobOutcome outcome = runner.Wait();
    // The null window marks a reported job; RunJobWithProgress clears its own record.
    if (g_running.runner == &runner && !g_running.window)
        g_running = {};
    return outcome;
}

JobOutcome StartAddJob(ui::CWindowWnd *owner, const std::vector<std::string> &computerPaths,
                       const std::string &vaultFolder) {
    return RunTransferWithProgress(owner, MakeAddJob(computerPaths, vaultFolder));
}

JobOutcome StartSaveJob(ui::CWindowWnd *owner, const std::vector<std::string> &vaultItems,
                        const std::string &computerFolder) {
    return RunTransferWithProgress(owner, MakeSaveJob(vaultItems, computerFolder));
}

JobOutcome StartMoveJob(ui::CWindowWnd *owner, const std::vector<std::string> &vaultItems,
                        const std::string &vaultFolder) {
    return RunTransferWithProgress(owner, MakeMoveJob(vaultItems, vaultFolder));
}

JobOutcome StartDeleteJob(ui::CWindowWnd *owner, const std::vector<std::string> &items,
                          bool onComputer) {
    return RunTransferWithProgress(owner, MakeDeleteJob(items, onComputer));
}

bool TransferRunning() {
    return g_running.runner && g_running.runner->Busy();
}

bool CancelRunningTransfer() {
    if (!TransferRunning())
        return false;
    // This call alone stops a job that has no recorded window.
    g_running.runner->CancelRunning();
    // The window is gone when its owner was destroyed first.
    if (g_running.window && ui::IsWindow(g_running.window->GetHWND()))
        g_running.window->CancelFromOutside();
    return true;
}

} // namespace vui
