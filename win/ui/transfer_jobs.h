// The transfer jobs the vault pane starts, each with its progress window:
// refused with its message before any window opens when it would copy an
// item onto itself or a folder into itself, else run until it ends. The
// caller then refreshes the pane it changed.
#pragma once

#include <string>
#include <vector>

#include "win/app/drive_info.h"
#include "win/app/job_runner.h"
#include "win/app/transfer_job.h"
#include "win/app/transfer_report.h"
#include "win/ui/lookup.h"

namespace ui {
class CWindowWnd;
}

namespace vui {

// Runs job with a progress window over owner (user-interface thread).
JobOutcome RunTransferWithProgress(ui::CWindowWnd *owner, TransferJobPtr job,
                                   JobRunner &runner = ProgramJobRunner(),
                                   DriveInfoSource &drives = SystemDriveInfo());

// Computer files and folders into a vault folder ("" the root).
JobOutcome StartAddJob(ui::CWindowWnd *owner, const std::vector<std::string> &computerPaths,
                       const std::string &vaultFolder);
// Vault items into a computer folder.
JobOutcome StartSaveJob(ui::CWindowWnd *owner, const std::vector<std::string> &vaultItems,
                        const std::string &computerFolder);
// Vault items into another vault folder.
JobOutcome StartMoveJob(ui::CWindowWnd *owner, const std::vector<std::string> &vaultItems,
                        const std::string &vaultFolder);
// Items of one side deleted (after the caller's confirmation).
JobOutcome StartDeleteJob(ui::CWindowWnd *owner, const std::vector<std::string> &items,
                          bool onComputer);

// ---- stopping a job from outside (user-interface thread) ------------------
// Drive removal and shutdown must not pull the vault away under a running
// worker. Only one job runs at a time, so these act on that one.

// Whether a job started here is running (its progress window is open).
bool TransferRunning();
// Asks the running job to stop as its Cancel button would, answering an
// open exist prompt with Cancel. The job then ends on its own: its progress
// window closes and the Start...Job call that opened it returns. False when
// no job runs.
bool CancelRunningTransfer();

} // namespace vui
