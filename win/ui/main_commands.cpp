// The main window's handler of each command row (win/app/commands.cpp).
// The rows say when a command is enabled, which key runs it and what its
// message checks on arrival; a handler only does the command.
#include "win/app/settings.h"
#include "win/ui/about_wnds.h"
#include "win/ui/account_wnds.h"
#include "win/ui/main_wnd.h"

using namespace winapp;

namespace vui {

namespace {

struct HandlerRow {
    int type;
    void (*run)(CMainWnd &);
};

} // namespace

bool CMainWnd::HandlesCommand(int type) {
    return HandlerOf(type) != nullptr;
}

CMainWnd::CommandHandler CMainWnd::HandlerOf(int type) {
    // Lambdas of a member function: they reach the window's parts.
    static constexpr HandlerRow kHandlers[] = {
        {kCmdNewFolder, [](CMainWnd &w) { w.vaultPane_->NewFolder(); }},
        {kCmdAddFiles, [](CMainWnd &w) { w.ChooseAndTransfer(&CVaultPane::ChooseAdd); }},
        {kCmdSaveTo, [](CMainWnd &w) { w.ChooseAndTransfer(&CVaultPane::ChooseSaveTo); }},
        {kCmdLock, [](CMainWnd &w) { w.Lock(); }},
        {kCmdQuit, [](CMainWnd &w) { w.Close(ui::IDCLOSE); }},
        {kCmdCopy,
         [](CMainWnd &w) {
             w.exchange_->Copy(false);
             w.RefreshPasteButton();
         }},
        {kCmdCut,
         [](CMainWnd &w) {
             w.exchange_->Copy(true);
             w.RefreshPasteButton();
         }},
        {kCmdPaste, [](CMainWnd &w) { w.Paste(); }},
        {kCmdRenameVault, [](CMainWnd &w) { w.vaultPane_->Rename(); }},
        {kCmdDeleteVault, [](CMainWnd &w) { w.ChooseAndTransfer(&CVaultPane::ChooseDelete); }},
        {kCmdMoveTo, [](CMainWnd &w) { w.ChooseAndTransfer(&CVaultPane::ChooseMoveTo); }},
        {kCmdSelectAll, [](CMainWnd &w) { w.vaultList_->SelectAll(); }},
        {kCmdViewDetails, [](CMainWnd &w) { w.vaultList_->SetViewMode(w.viewMode_ = 0); }},
        {kCmdViewList, [](CMainWnd &w) { w.vaultList_->SetViewMode(w.viewMode_ = 1); }},
        {kCmdViewIcons, [](CMainWnd &w) { w.vaultList_->SetViewMode(w.viewMode_ = 2); }},
        {kCmdChangePassword,
         [](CMainWnd &w) {
             CChangePwdWnd wnd(w);
             wnd.Show(&w);
         }},
        {kCmdBackup, [](CMainWnd &w) { w.BackupCommand(); }},
        {kCmdRestore, [](CMainWnd &w) { w.ShowRestoreWizard(); }},
        {kCmdFormat, [](CMainWnd &w) { w.FormatDrive(); }},
        {kCmdBackupLocations, [](CMainWnd &w) { w.ShowBackupLocations(); }},
        {kCmdAbout, [](CMainWnd &w) { ShowAbout(&w); }},
        {kCmdRenameComputer, [](CMainWnd &w) { w.computerPane_->Rename(); }},
        {kCmdDeleteComputer, [](CMainWnd &w) { w.computerPane_->Delete(); }},
    };
    for (const HandlerRow &h : kHandlers)
        if (h.type == type)
            return h.run;
    return nullptr;
}

} // namespace vui
