#include "win/ui/transfer_jobs.h"

#include "win/ui/message_wnd.h"
#include "win/ui/progress_wnd.h"

namespace vui {

namespace {

// The job running now and its window: one at a time, on the
// user-interface thread.
struct RunningTransfer {
    JobRunner *runner = nullptr;
    CProcessWnd *window = nullptr;
};
RunningTransfer g_running;

} // namespace

JobOutcome RunTransferWithProgress(ui::CWindowWnd *owner, TransferJobPtr job, JobRunner &runner,
                                   DriveInfoSource &drives) {
    JobOutcome refused;
    if (Refusal why = CheckJobPaths(*job); why != kRefuseNone) {
        ShowMessageWarningId(owner, why);
        refused.refused = why;
        refused.result = kResultCancelled;
        return refused;
    }
    CProcessWnd window(job);
    ProgressWindowReport report(window);
    JobRunner::Start started = JobRunner::Start::Busy;
    window.Run(owner, [&] {
        started = runner.StartJob(job, report, drives);
        if (started == JobRunner::Start::Started)
            g_running = {&runner, &window};
        return started;
    });
    if (started != JobRunner::Start::Started) {
        refused.result = kResultCancelled;
        return refused;
    }
    JobOutcome outcome = runner.Wait();
    if (g_running.window == &window)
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
    g_running.runner->CancelRunning();
    // The window is gone when its owner was destroyed first.
    if (ui::IsWindow(g_running.window->GetHWND()))
        g_running.window->CancelFromOutside();
    return true;
}

} // namespace vui
