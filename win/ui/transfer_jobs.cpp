#include "win/ui/transfer_jobs.h"

#include "win/ui/message_wnd.h"
#include "win/ui/progress_wnd.h"

namespace vui {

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
    window.Run(owner, [&] { return started = runner.StartJob(job, report, drives); });
    if (started != JobRunner::Start::Started) {
        refused.result = kResultCancelled;
        return refused;
    }
    return runner.Wait();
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

} // namespace vui
