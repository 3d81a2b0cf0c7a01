// The main window's Tools-menu operations on the vault as a whole: backup,
// restore, the backup location, and format.
#include <cerrno>
#include <cstdio>

#include "backup/backup.h"
#include "platform/ui/strings.h"
#include "win/app/format_vault.h"
#include "win/app/settings.h"
#include "win/ui/main_wnd.h"
#include "win/ui/message_wnd.h"
#include "win/ui/position_wnd.h"
#include "win/ui/recover_wnd.h"

namespace vui {

using namespace ui;

namespace {

// What could not be deleted after the operation itself succeeded is no
// failure of it; it is named for whoever reads the program's output.
void NoteLeftover(const FolderOutcome &out) {
    if (!out.leftover.empty())
        std::fprintf(stderr, "corvane-vaultline: could not delete %s\n", out.leftover.c_str());
}

} // namespace

void CMainWnd::BackupCommand() {
    if (ShouldBackUp(VaultSettings()))
        PostMessage(MsgCmdBackup);
}

void CMainWnd::StartBackup() {
    if (CurrentPage() != kPageOperate)
        return;
    SettingsStore &settings = VaultSettings();
    std::string base = BackupBaseFolder(settings, UserSpecialFolders());
    CopyProgress quiet;
    FolderOutcome out =
        RunBackup(VaultFolderOf(SessionDrive()), base, ReadRetention(settings), quiet);
    NoteLeftover(out);
    if (out.kind == FolderOutcome::Failed)
        ShowMessageWarningId(this, out.error == ENOSPC ? 804 : 819);
    RefreshStatus();
}

void CMainWnd::ShowRestoreWizard() {
    if (CurrentPage() != kPageOperate)
        return;
    CRecoverWnd wnd(BackupBaseFolder(VaultSettings(), UserSpecialFolders()), SessionDrive());
    wnd.Show(this);
    if (wnd.RestoreRan())
        RenewSession(); // back to the login page, whether or not the vault was replaced
    RefreshStatus();
}

void CMainWnd::ShowBackupLocations() {
    if (CurrentPage() != kPageOperate)
        return;
    CPositionWnd wnd(VaultSettings(), UserSpecialFolders());
    wnd.Show(this);
}

void CMainWnd::FormatDrive() {
    if (CurrentPage() == kPageLogin)
        return;
    if (ShowMessageWarningChoice(this, LoadUiString(901), LoadUiString(810), LoadUiString(811),
                                 LoadUiString(1105)) != IDOK)
        return;
    FolderOutcome out = FormatVault(SessionDrive());
    mounted_ = false;
    NoteLeftover(out);
    if (out.kind == FolderOutcome::Failed) {
        ShowMessageWarningId(this, 819);
        RenewSession();
        return;
    }
    ShowMessageSuccessId(this, 812);
    Close(IDCLOSE);
}

void CMainWnd::RenewSession() {
    SessionUnmount();
    MountOutcome outcome = SessionOpen();
    mounted_ = outcome != MountOutcome::Failed && outcome != MountOutcome::InUse;
    if (outcome == MountOutcome::VaultPresent)
        Lock();
    ApplyMountOutcome(outcome);
}

} // namespace vui
