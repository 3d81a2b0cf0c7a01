// The jobs of the one runner as the windows start them: the transfer jobs
// the vault pane starts and the backup, each with its progress window,
// refused with its message before any window opens when it would copy an
// item onto itself or a folder into itself, else run until it ends (the
// caller then refreshes what it changed); and a job whose own window
// reports it (the restore wizard). Drive removal and shutdown reach
// whichever runs.
#pragma once

#include <string>
#include <vector>

#include "app/drive_info.h"
#include "app/job_runner.h"
#include "app/job_unit.h"
#include "app/transfer_job.h"
#include "app/transfer_report.h"
#include "win/ui/lookup.h"

namespace ui {
class CWindowWnd;
}

namespace vui {

// Runs unit with a progress window over owner (user-interface thread).
app::JobOutcome RunJobWithProgress(ui::CWindowWnd *owner, app::JobUnitPtr unit,
                                   app::JobRunner &runner = app::ProgramJobRunner());
// A transfer job, as TransferUnit(job, drives).
app::JobOutcome RunTransferWithProgress(ui::CWindowWnd *owner, app::TransferJobPtr job,
                                        app::JobRunner &runner = app::ProgramJobRunner(),
                                        app::DriveInfoSource &drives = app::SystemDriveInfo());

// Computer files and folders into a vault folder ("" the root).
app::JobOutcome StartAddJob(ui::CWindowWnd *owner, const std::vector<std::string> &computerPaths,
                            const std::string &vaultFolder);
// Vault items into a computer folder.
app::JobOutcome StartSaveJob(ui::CWindowWnd *owner, const std::vector<std::string> &vaultItems,
                             const std::string &computerFolder);
// Vault items into another vault folder.
app::JobOutcome StartMoveJob(ui::CWindowWnd *owner, const std::vector<std::string> &vaultItems,
                             const std::string &vaultFolder);
// Items of one side deleted (after the caller's confirmation).
app::JobOutcome StartDeleteJob(ui::CWindowWnd *owner, const std::vector<std::string> &items,
                               bool onComputer);

// ---- stopping a job from outside (user-interface thread) ------------------
// Drive removal and shutdown must not pull the vault away under a running
// worker. Only one job runs at a time, so these act on that one.

// Starts unit on runner for a window that shows the job itself and is
// report (the restore wizard); until EndReportedJob the job is the one that
// TransferRunning and CancelRunningTransfer act on. Busy: another job
// runs, nothing started; the caller shows 807. Refused: report was told.
app::JobRunner::Start StartReportedJob(app::JobUnitPtr unit, app::TransferReport &report,
                                       app::JobRunner &runner = app::ProgramJobRunner());
// Waits for the job StartReportedJob started; its outcome.
app::JobOutcome EndReportedJob(app::JobRunner &runner = app::ProgramJobRunner());

// Whether a job started here is running (a transfer, a backup or a
// restore).
bool TransferRunning();
// Asks the running job to stop as its Cancel button would, answering an
// open exist prompt with Cancel. The job then ends on its own: its progress
// window closes and the Start...Job call that opened it returns. False when
// no job runs.
bool CancelRunningTransfer();

} // namespace vui
