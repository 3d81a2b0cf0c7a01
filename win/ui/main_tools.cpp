// The main window's Tools-menu operations on the vault as a whole: backup,
// restore, the backup location, and format. Backup and restore are jobs of
// the one runner, like the transfers.
#include "app/session.h"
#include "backup/backup_slots.h"
#include "backup/format.h"
#include "platform/ui/strings.h"
#include "win/app/settings.h"
#include "win/app/vault_jobs.h"
#include "win/ui/main_wnd.h"
#include "win/ui/message_wnd.h"
#include "win/ui/position_wnd.h"
#include "win/ui/progress_wnd.h"
#include "win/ui/recover_wnd.h"
#include "win/ui/strings/string_ids.h"
#include "win/ui/transfer_jobs.h"

using namespace backup;
using namespace app;
using namespace winapp;

namespace vui {

using namespace ui;

// The row's rule has been asked: these run on the operate page (format on
// any page but the login page).

void CMainWnd::BackupCommand() {
    SettingsStore &settings = VaultSettings();
    if (!ShouldBackUp(settings))
        return;
    // The vault is checked first: a damaged one is not backed up. The
    // progress window tells a full disk (804), a failure (819, a damaged
    // vault included) and old folders that could not be deleted.
    if (RunJob(MakeBackupJob(VaultFolderOf(SessionDrive()),
                             BackupBaseFolder(settings, UserSpecialFolders()),
                             ReadRetention(settings), true)))
        RefreshStatus();
}

void CMainWnd::ShowRestoreWizard() {
    // The backup is checked with the password the user logged in with: the
    // session keeps it while logged in, so restoring asks for nothing more.
    CRecoverWnd wnd(BackupBaseFolder(VaultSettings(), UserSpecialFolders()), SessionDrive(),
                    SessionUnmount, SessionPassword());
    wnd.Show(this);
    // The wizard ran its job itself: a close held meanwhile is carried out.
    if (CloseIfHeld())
        return;
    if (wnd.RestoreRan())
        RenewSession(); // back to the login page, whether or not the vault was replaced
    RefreshStatus();
}

void CMainWnd::ShowBackupLocations() {
    CPositionWnd wnd(VaultSettings(), UserSpecialFolders());
    wnd.Show(this);
}

void CMainWnd::FormatDrive() {
    if (ShowMessageWarningChoice(
            this, LoadUiString(strings::kProductName), LoadUiString(strings::kFormatWarning),
            LoadUiString(strings::kFormatButton), LoadUiString(strings::kQuit)) != IDOK)
        return;
    FolderOutcome out = FormatVault(SessionDrive(), SessionUnmount);
    mounted_ = false;
    if (std::string kept = NotDeletedText(out.leftovers); !kept.empty())
        ShowMessageWarning(this, LoadUiString(strings::kProductName), kept,
                           LoadUiString(strings::kConfirm));
    if (out.kind == FolderOutcome::Failed) {
        ShowMessageWarningId(this, strings::kOperationFailed);
        RenewSession();
        return;
    }
    ShowMessageSuccessId(this, strings::kFormatDone);
    Close(IDCLOSE);
}

void CMainWnd::RenewSession() {
    SessionForgetPassword();
    SessionUnmount();
    MountOutcome outcome = SessionOpen();
    mounted_ = outcome != MountOutcome::Failed && outcome != MountOutcome::InUse;
    if (outcome == MountOutcome::VaultPresent)
        Lock();
    ApplyMountOutcome(outcome);
}

} // namespace vui
