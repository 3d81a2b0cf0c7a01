// The main window: the menu bar, the three pages (agreement, login,
// operate), the toolbar and status line, the keyboard, and the routing of
// every gesture to the operation that carries it out.
//
// Sections of main_wnd.cpp: set-up and pages; first show and start-up
// decision; notifications; login page; keyboard; menus; commands; lock;
// texts; status line; the panes' messages; drive watch and shutdown. The
// Tools menu's backup, restore, backup-location and format commands are in
// main_tools.cpp.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/session.h"
#include "platform/os/drive_presence.h"
#include "platform/ui/base_wnd.h"
#include "platform/ui/combo.h"
#include "platform/ui/container.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "win/app/commands.h"
#include "win/ui/computer_pane.h"
#include "win/ui/exchange.h"
#include "win/ui/lookup.h"
#include "win/ui/pane_messages.h"
#include "win/ui/vault_opener.h"
#include "win/ui/vault_pane.h"

namespace vui {

// Messages of the main window besides the command messages.
enum MainMessage : UINT {
    MsgStatusRefresh = 1029,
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

    // ---- transfers ------------------------------------------------------------
    // Add, save to, move to folder and delete end here with their items and
    // destination chosen: the job runs with its progress window (one job at
    // a time), then the pane and the status line show what it did. A drive
    // removal or a close of the window during the job is carried out here,
    // once the cancelled job has ended.
    void StartPaneTransfer(const PaneTransfer &job);
    // A paste or a drop: the job with its progress window, then both panes
    // show what it did (selectName selected in the vault pane).
    void RunExchangeJob(app::TransferJobPtr job, const std::string &selectName);

  private:
    void SetUp();
    void LoginPageInit();
    void OnFirstShow();
    void EnterLoginPage();
    // The page a mount result leads to (login, agreement, or a message and
    // the end of the program).
    void ApplyMountOutcome(app::MountOutcome outcome);
    void ShowFailureAndClose(int messageId);

    void LoginPageLogin();
    void LoginPageShowHint();
    void LoginPageLanguage();
    void LoginPagePlaceholder(ui::TNotify &msg);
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
    winapp::MenuState CurrentMenuState() const;
    void RunCommand(int type);
    void OnCommandMessage(UINT msg);

    void OnPaneMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // Copy, cut, paste and drag and drop (exchange.h).
    LRESULT OnExchangeMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void RefreshPasteButton();
    void RefreshStatus();
    void CheckDrive();
    // Ends the program (after message 905 when the drive went away). While
    // a job runs, the job is cancelled and this waits for its end: the
    // worker writes into the vault that the end unmounts.
    void EndProgram(bool driveGone);
    // Each copy kept outside the vault at the end, told where it is (5402).
    void ShowKeptCopies(const std::vector<std::string> &kept);
    // After a job: ends the program when drive removal or a close came
    // while it ran (true then).
    bool EndIfPending();

    // Tools menu (main_tools.cpp).
    void BackupCommand();
    void StartBackup();
    void ShowRestoreWizard();
    void ShowBackupLocations();
    void FormatDrive();
    // Mounts the drive afresh after its vault folder was replaced.
    void RenewSession();

    MainOptions options_;
    bool shownOnce_ = false;
    bool mounted_ = false;
    // What waits for the running job to end.
    enum class PendingEnd { None, Close, DriveGone };
    PendingEnd pendingEnd_ = PendingEnd::None;
    bool driveGone_ = false; // the end comes because the drive went
    os::drive_presence drive_;

    ui::CTabLayoutUI *tabMain_ = nullptr;
    ui::CButtonUI *menuButtons_[5] = {};
    ui::CButtonUI *btnLock_ = nullptr;
    // agreement page
    ui::CLabelUI *txtAgreementTitle_ = nullptr;
    ui::CControlUI *txtAgreement_ = nullptr;
    ui::COptionUI *opnAccept_ = nullptr;
    ui::CButtonUI *btnAgreementNext_ = nullptr;
    // login page
    ui::CComboUI *cbLanguage_ = nullptr;
    ui::CEditUI *edtPwd_ = nullptr;
    ui::CEditUI *edtPwdHint_ = nullptr;
    ui::CButtonUI *btnLogin_ = nullptr;
    ui::CButtonUI *btnForgetPwd_ = nullptr;
    ui::CLabelUI *txtCopyRight_ = nullptr;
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
