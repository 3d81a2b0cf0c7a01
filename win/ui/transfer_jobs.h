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

} // namespace vui
