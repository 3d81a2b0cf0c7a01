// The main window: the menu bar, the three pages (agreement, login,
// operate), the toolbar and status line. A menu item, a toolbar button or
// a key names a command row (win/app/commands.h); the window looks the row
// up and runs the handler bound to it (main_commands.cpp).
//
// Sections of main_wnd.cpp: set-up and pages; first show and start-up
// decision; notifications; keyboard; menus; commands; jobs; lock and
// texts; status line; the panes' messages; copy, cut, paste and drag and
// drop; drive watch and shutdown. The login page is
// login_page.*; the Tools menu's backup, restore, backup-location and
// format commands are in main_tools.cpp.
#pragma once

#include <memory>
#include <string>

#include "app/job_unit.h"
#include "app/session.h"
#include "app/transfer_report.h"
#include "platform/os/drive_presence.h"
#include "platform/ui/base_wnd.h"
#include "platform/ui/combo.h"
#include "platform/ui/container.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "win/app/commands.h"
#include "win/ui/computer_pane.h"
#include "win/ui/exchange.h"
#include "win/ui/login_page.h"
#include "win/ui/lookup.h"
#include "win/ui/pane_messages.h"
#include "win/ui/vault_opener.h"
#include "win/ui/vault_pane.h"

namespace vui {

// Messages of the main window besides the command messages.
enum MainMessage : UINT {
    MsgStatusRefresh = 1029,  // the status line's used and free space read again
    MsgRunMenuCommand = 1160, // wParam: a command type chosen in a menu
    MsgStartUp = 1161,        // posted once the window is first shown
};

enum Page { kPageAgreement = 0, kPageLogin = 1, kPageOperate = 2 };

struct MainOptions {
    std::string tempRoot;    // the private folder for this session's files
    std::string stagingRoot; // the private folder of exports to other programs
    // Starts an opened vault file (the desktop's default application when
    // empty).
    CVaultOpener::Launcher launch;
};

class CMainWnd : public ui::CBaseDuilibWnd {
  public:
    explicit CMainWnd(MainOptions options);
    ~CMainWnd() override;

    // Creates, builds and shows the window; false when its skin is broken.
    bool Open();

    void Lock();
    void ApplyLanguageTexts();
    int CurrentPage() const;

    void Notify(ui::TNotify &msg) override;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    ui::CControlUI *CreateControl(std::string_view typeName) override;

    // Whether a handler is bound to the command row of type.
    static bool HandlesCommand(int type);

  private:
    using CommandHandler = void (*)(CMainWnd &);
    // The handler bound to a command row (main_commands.cpp); nullptr for
    // an unknown type.
    static CommandHandler HandlerOf(int type);
    // A menu item chosen: the menu closes, and an enabled command runs.
    void ChooseCommand(int type);
    // A key or a toolbar button: a command with a message posts it (its
    // arrival checks what the row says), any other runs if enabled.
    void InvokeCommand(int type);
    // A command message arrived: the row's checks, then its handler.
    void OnCommandMessage(const winapp::Command &command);
    winapp::MenuState CurrentMenuState() const;

    void SetUp();
    void OnFirstShow();
    void EnterLoginPage();
    // The page a mount result leads to (login, agreement, or a message and
    // the end of the program).
    void ApplyMountOutcome(app::MountOutcome outcome);
    void ShowFailureAndClose(int messageId);

    void SearchPlaceholder(ui::TNotify &msg);
    void OnLoggedIn();
    void OnAgreementNext();

    bool OnKeyDown(WPARAM key, LPARAM modifiers);

    // At most one menu is open: opening one closes the one before, and a
    // press anywhere in this window but on a menu button, Escape, Lock and
    // any modal window over this one close it.
    void OpenMenu(int key, ui::Point at, ui::CButtonUI *button = nullptr);
    void OpenMenuOfButton(ui::CButtonUI *button);
    void CloseMenu();
    bool MenuOpen() const;
    // A press in the window (client point `at`) closes the open menu
    // before any control hears of it.
    void OnPressInWindow(ui::Point at);

    // ---- jobs -----------------------------------------------------------------
    // Every job this window starts runs here, with its progress window (one
    // job at a time): the panes', pastes and drops, the tidy after a login,
    // the backup, the write-backs of files opened in place and the exports
    // for other programs. False when the program ends instead: a drive
    // removal or a close came while it ran, and was held until its end.
    bool RunJob(app::JobUnitPtr unit, app::JobOutcome *outcome = nullptr);
    // After a job: closes the window when a close was held while it ran
    // (true then).
    bool CloseIfHeld();
    // A job whose starter refreshes what it changed itself (a write-back, an
    // export for another program): RunJob, and its outcome.
    app::JobOutcome RunOtherJob(app::TransferJobPtr job);
    // Add, save to, move to folder and delete, with their items and
    // destination chosen; then the vault pane shows what the job did.
    void RunPaneTransfer(const PaneTransfer &transfer);
    // A paste or a drop; then both panes show what it did (selectName
    // selected where the items went).
    void RunExchangeJob(app::TransferJobPtr job, const std::string &selectName);
    // The vault pane's chooser of a transfer, then the transfer.
    void ChooseAndTransfer(bool (CVaultPane::*choose)(PaneTransfer *));

    void OnPaneMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // Copy, cut, paste and drag and drop (exchange.h).
    LRESULT OnExchangeMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Paste();
    void RefreshPasteButton();
    void RefreshStatus();
    void CheckDrive();

    // ---- the end --------------------------------------------------------------
    // How the window goes: closed (the close button, Quit, a logout's
    // signal, the drive gone, a failed start, a format: all post WM_CLOSE),
    // or destroyed without a close.
    enum class Ending { Closed, Destroyed };
    // Every end of the program passes here; its order is written beside
    // it. False when a running job must end first (the close is held and
    // carried out once the job's starter is back).
    bool Shutdown(Ending ending);
    // Each copy kept outside the vault at the end, told where it is (5402).
    void ShowKeptCopies(const std::vector<std::string> &kept);

    // Tools menu (main_tools.cpp).
    void BackupCommand();
    void ShowRestoreWizard();
    void ShowBackupLocations();
    void FormatDrive();
    // Mounts the drive afresh after its vault folder was replaced.
    void RenewSession();

    MainOptions options_;
    bool shownOnce_ = false;
    bool mounted_ = false;
    bool closeAfterJob_ = false; // a close came while a job ran
    bool driveGone_ = false;     // the end comes because the drive went
    enum class EndState { Running, Ending, Done };
    EndState ending_ = EndState::Running;
    os::drive_presence drive_;

    ui::CTabLayoutUI *tabMain_ = nullptr;
    ui::CButtonUI *menuButtons_[5] = {};
    ui::CButtonUI *btnLock_ = nullptr;
    std::vector<ui::NotifyRoute> routes_;
    // agreement page
    ui::CLabelUI *txtAgreementTitle_ = nullptr;
    ui::CControlUI *txtAgreement_ = nullptr;
    ui::COptionUI *opnAccept_ = nullptr;
    ui::CButtonUI *btnAgreementNext_ = nullptr;
    std::unique_ptr<CLoginPage> loginPage_;
    // operate page
    ui::CEditUI *edtSearch_ = nullptr;
    bool searchPlaceholder_ = true;
    ui::CLabelUI *txtUsed_ = nullptr;
    ui::CLabelUI *txtFree_ = nullptr;
    ui::CLabelUI *txtProtectMode_ = nullptr;

    CVaultListUI *vaultList_ = nullptr;
    std::unique_ptr<CVaultPane> vaultPane_;
    std::unique_ptr<CComputerPane> computerPane_;
    std::unique_ptr<CVaultOpener> opener_;
    std::unique_ptr<CExchange> exchange_;
    ui::CButtonUI *btnPaste_ = nullptr;
    int focusedPane_ = kPaneComputer;

    HWND openMenu_ = 0;
    int openMenuKey_ = 0;
    // Counts menu requests: a request that a newer one overtook (while the
    // clipboard was asked, the desktop's events run) opens nothing.
    unsigned menuRequests_ = 0;
    int viewMode_ = 0;
};

} // namespace vui
