#include "win/ui/main_wnd.h"

#include <cstdio>

#include "app/drive_info.h"
#include "app/folder_jobs.h"
#include "app/paths.h"
#include "app/session.h"
#include "app/side_tree.h"
#include "backup/unfinished_note.h"
#include "fs/fs.h"
#include "platform/ui/list.h"
#include "platform/ui/richedit.h"
#include "platform/ui/strings.h"
#include "win/app/key_routing.h"
#include "win/app/settings.h"
#include "win/app/vault_jobs.h"
#include "win/ui/about_wnds.h"
#include "win/ui/account_wnds.h"
#include "win/ui/login_page.h"
#include "win/ui/menu_wnd.h"
#include "win/ui/message_wnd.h"
#include "win/ui/strings/string_ids.h"
#include "win/ui/transfer_jobs.h"

using namespace backup;
using namespace app;
using namespace winapp;

namespace vui {

using namespace ui;

namespace {

// This is the timer's identifier, not its period. OnFirstShow starts it at 1000 ms, and CheckDrive
// kills it once the drive is gone.
constexpr UINT kTimerDrive = 2;
constexpr Color kMenuHot = 0xFFE30920;
constexpr Color kMenuNormal = 0xFFDADCE0;

constexpr struct {
    const char *name;
    int key;
    int textId;
} kMenuButtons[] = {
    {"btnFile", kMenuFile, strings::kMenuFile}, {"btnEdit", kMenuEdit, strings::kMenuEdit},
    {"btnLook", kMenuView, strings::kMenuView}, {"btnTool", kMenuTools, strings::kMenuTools},
    {"btnHelp", kMenuHelp, strings::kMenuHelp},
};

// A job refused before anything moved (816, 5301, 5302) changed neither
// side: the panes stay as they were, a search view and the selection too.
bool NothingMoved(const JobOutcome &outcome) {
    return outcome.refused != Refusal::None;
}

} // namespace

CMainWnd::CMainWnd(MainOptions options) : options_(std::move(options)) {}

CMainWnd::~CMainWnd() = default;

// ===========================================================================
// Set-up and pages
// ===========================================================================

bool CMainWnd::Open() {
    Create(0, LoadUiString(strings::kProductName), 0, 0, 0, 0, 873, 579);
    SetWindowStyle(GetHWND(), (GetWindowStyle(GetHWND()) & ~WS_CAPTION) | WS_MINIMIZEBOX);
    shadowEnabled = true;
    InitSkin();
    if (!SetUpChecked([this] { SetUp(); }))
        return false;
    Size size = paintManager.GetInitSize();
    if (size.cx > 0 && size.cy > 0)
        ResizeClient(size.cx, size.cy);
    CenterWindow();
    ShowWindow(true);
    return true;
}

void CMainWnd::SetUp() {
    paintManager.AttachDialog(BuildSkin("mainSkin.xml"));
    paintManager.AddNotifier(this);
    btnMin = Need<CButtonUI>(paintManager, "btnMin");
    btnMax = Need<CButtonUI>(paintManager, "btnMax");
    btnRestore = Need<CButtonUI>(paintManager, "btnRestore");
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    btnLock_ = Need<CButtonUI>(paintManager, "btnLock");
    for (size_t i = 0; i < std::size(kMenuButtons); ++i) {
        menuButtons_[i] = Need<CButtonUI>(paintManager, kMenuButtons[i].name);
        menuButtons_[i]->SetTag(static_cast<std::uintptr_t>(kMenuButtons[i].key));
    }
    tabMain_ = Need<CTabLayoutUI>(paintManager, "tabMain");
    for (const char *page : {"agreementPage.xml", "loginSkin.xml", "operateSkin.xml"}) {
        CControlUI *root = BuildSkin(page);
        if (!root)
            throw SkinLookupError(page, "the page", "it could not be built");
        tabMain_->Add(root);
    }
    txtAgreementTitle_ = Need<CLabelUI>(paintManager, "txtAgreementTitle");
    txtAgreement_ = Need<CRichEditUI>(paintManager, "txtAgreement");
    SetPrimaryEnabled(Need<CButtonUI>(paintManager, "btnAgreementNext"), false);
    opnAccept_ = Need<COptionUI>(paintManager, "opnAccept");
    btnAgreementNext_ = Need<CButtonUI>(paintManager, "btnAgreementNext");
    loginPage_ = std::make_unique<CLoginPage>(
        *this, paintManager,
        CLoginPage::Events{[this] { OnLoggedIn(); }, [this] { ApplyLanguageTexts(); }});
    edtSearch_ = Need<CEditUI>(paintManager, "edtSearch");
    txtUsed_ = Need<CLabelUI>(paintManager, "txtUsed");
    txtFree_ = Need<CLabelUI>(paintManager, "txtFree");
    txtProtectMode_ = Need<CLabelUI>(paintManager, "txtProtectMode");
    for (const char *name : {"btnBack", "btnNext", "btnHome", "btnAddFile", "btnNewFolder",
                             "btnCopy", "btnCut", "btnPaste"})
        Need<CButtonUI>(paintManager, name)->SetEnabled(false);
    CControlUI *paneSkin = BuildSkin("protectFileView.xml");
    if (!paneSkin)
        throw SkinLookupError("protectFileView.xml", "the vault pane", "it could not be built");
    Need<CContainerUI>(paintManager, "vFile")->Add(paneSkin);
    vaultList_ = Need<CVaultListUI>(paintManager, "vaultList");
    vaultPane_ = std::make_unique<CVaultPane>(*this, paintManager, *vaultList_);
    computerPane_ = std::make_unique<CComputerPane>(*this, paintManager);
    opener_ = std::make_unique<CVaultOpener>(
        *this, options_.tempRoot,
        [this](const std::string &p) {
            vaultList_->ShowFolder(true);
            vaultList_->SelectByName(PathFileName(p));
            vaultPane_->OnListChanged();
        },
        [this](TransferJobPtr job) { return RunOtherJob(std::move(job)); }, options_.launch);
    btnPaste_ = Need<CButtonUI>(paintManager, "btnPaste");
    exchange_ = std::make_unique<CExchange>(
        *this, *vaultList_, *computerPane_, options_.stagingRoot,
        [this](TransferJobPtr job, const std::string &name) { RunExchangeJob(job, name); },
        [this](TransferJobPtr job) { return RunOtherJob(std::move(job)); });
    routes_ = {
        {notify::kSetFocus, "edtSearch", [this](TNotify &m) { SearchPlaceholder(m); }},
        {notify::kKillFocus, "edtSearch", [this](TNotify &m) { SearchPlaceholder(m); }},
        {notify::kClick, "btnLock", [this](TNotify &) { Lock(); }},
        {notify::kSelectChanged, "opnAccept",
         [this](TNotify &) { SetPrimaryEnabled(btnAgreementNext_, opnAccept_->IsSelected()); }},
        {notify::kClick, "btnAgreementNext", [this](TNotify &) { OnAgreementNext(); }},
        {notify::kClick, "btnAddFile", [this](TNotify &) { InvokeCommand(kCmdAddFiles); }},
        {notify::kClick, "btnNewFolder", [this](TNotify &) { InvokeCommand(kCmdNewFolder); }},
        {notify::kClick, "btnCopy", [this](TNotify &) { InvokeCommand(kCmdCopy); }},
        {notify::kClick, "btnCut", [this](TNotify &) { InvokeCommand(kCmdCut); }},
        {notify::kClick, "btnPaste", [this](TNotify &) { InvokeCommand(kCmdPaste); }},
    };
    tabMain_->SelectItem(kPageLogin);
    ApplyLanguageTexts(); // the skins' placeholders never show
}

// Supplies the program's own controls for type names met in a skin, and null for names it does not
// know. It runs while SetUp is still building skins, so the computer pane's part is a static call
// that needs no pane object.
CControlUI *CMainWnd::CreateControl(std::string_view typeName) {
    if (typeName == "KVXProtectFileListView")
        return new CVaultListUI(GetHWND());
    if (CControlUI *c = CComputerPane::CreateControl(typeName, GetHWND()))
        return c;
    return nullptr;
}

int CMainWnd::CurrentPage() const {
    // Before the tab exists the answer is -1, which equals none of the page indexes, so page tests
    // simply fail during set-up.
    return tabMain_ ? tabMain_->GetCurSel() : -1;
}

// ===========================================================================
// First show and the start-up decision
// ===========================================================================

void CMainWnd::OnFirstShow() {
    MountOutcome outcome = SessionOpen();
    mounted_ = outcome != MountOutcome::Failed && outcome != MountOutcome::InUse;
    // A restore or format cut off earlier was put right before the mount.
    for (const SwapRecovery &step : SessionRecovered()) {
        if (step.kind == SwapRecovery::VaultPutBack)
            ShowMessageWarningId(this, strings::kRestorePutBack);
        else if (step.kind == SwapRecovery::EraseFinished)
            ShowMessageWarningId(this, strings::kFormatFinished);
    }
    if ((outcome == MountOutcome::VaultPresent || outcome == MountOutcome::NoVaultYet) &&
        drive_.watch(SessionDrive()))
        SetTimer(GetHWND(), kTimerDrive, 1000);
    ApplyMountOutcome(outcome);
}

void CMainWnd::ApplyMountOutcome(MountOutcome outcome) {
    switch (outcome) {
    case MountOutcome::NoVaultYet:
        SetThreadUILanguage(static_cast<LANGID>(FirstRunLanguage(GetThreadUILanguage())));
        ApplyLanguageTexts();
        tabMain_->SelectItem(kPageAgreement);
        break;
    case MountOutcome::VaultPresent:
        EnterLoginPage();
        break;
    case MountOutcome::InUse:
        ShowFailureAndClose(strings::kVaultInUseAtStart);
        break;
    case MountOutcome::Damaged:
    case MountOutcome::Failed:
        ShowFailureAndClose(strings::kStartFailed);
        break;
    }
}

void CMainWnd::EnterLoginPage() {
    tabMain_->SelectItem(kPageLogin);
    loginPage_->Enter();
}

void CMainWnd::ShowFailureAndClose(int messageId) {
    // The message comes before Close, so the user has read the reason by the time the window goes.
    ShowMessageWarningId(this, messageId);
    Close(IDCLOSE);
}

// ===========================================================================
// Notifications
// ===========================================================================

void CMainWnd::Notify(TNotify &msg) {
    // A click anywhere but a menu button closes the open menu. (A press has
    // closed it already; this is for a button pressed with the keyboard.)
    if (msg.type == notify::kClick && MenuOpen()) {
        bool onMenuButton = false;
        for (CButtonUI *b : menuButtons_)
            onMenuButton |= msg.sender == b;
        if (!onMenuButton)
            CloseMenu();
    }
    CBaseDuilibWnd::Notify(msg);
    if (computerPane_ && computerPane_->Notify(msg))
        return;
    if (loginPage_ && loginPage_->Notify(msg))
        return;
    if (RouteNotify(routes_, msg))
        return;
    if (vaultPane_ && vaultPane_->Notify(msg, searchPlaceholder_))
        return;

    if (msg.sender && (msg.type == notify::kClick || msg.type == notify::kMouseEnter ||
                       msg.type == notify::kMouseLeave)) {
        for (CButtonUI *b : menuButtons_) {
            if (msg.sender != b)
                continue;
            if (msg.type == notify::kClick)
                OpenMenuOfButton(b);
            else if (msg.type == notify::kMouseEnter && MenuOpen() &&
                     openMenuKey_ != static_cast<int>(b->GetTag()))
                OpenMenuOfButton(b);
            else if (msg.type == notify::kMouseEnter)
                b->SetTextColor(kMenuHot);
            else if (!MenuOpen())
                b->SetTextColor(kMenuNormal);
        }
    }
}

void CMainWnd::OnAgreementNext() {
    // Cancelling the password window leaves the user on the agreement page, from where Next can be
    // pressed again.
    CCreatePwdWnd wnd;
    if (wnd.Show(this) == IDOK)
        EnterLoginPage();
}

void CMainWnd::OnLoggedIn() {
    tabMain_->SelectItem(kPageOperate);
    btnLock_->SetVisible(true);
    vaultPane_->ShowHome();
    computerPane_->ShowHome();
    RefreshStatus();
    paintManager.SetFocus(edtSearch_);
    // What an earlier run left behind: the unused data of a job cut off
    // (this program's or the tool's), and decrypted copies.
    if (ReadUnfinishedNote().present && !RunJob(MakeTidyJob()))
        return;
    opener_->SweepLeftovers();
}

void CMainWnd::SearchPlaceholder(TNotify &msg) {
    if (msg.type == notify::kSetFocus && searchPlaceholder_) {
        searchPlaceholder_ = false;
        edtSearch_->SetText("");
        edtSearch_->SetTextColor(0xFF666666);
    } else if (msg.type == notify::kKillFocus && edtSearch_->GetText().empty()) {
        searchPlaceholder_ = true;
        edtSearch_->SetText(LoadUiString(strings::kSearchPlaceholder));
        edtSearch_->SetTextColor(0xFFD2D2D2);
    }
}

// ===========================================================================
// Keyboard
// ===========================================================================

bool CMainWnd::OnKeyDown(WPARAM key, LPARAM modifiers) {
    // Escape closes an open menu and does nothing else (it locks otherwise).
    if (key == VK_ESCAPE && MenuOpen()) {
        CloseMenu();
        return true;
    }
    KeyInput in;
    // Letters come as their upper-case codes; 'a'..'z' are F1..F11 and the
    // number pad, never letters.
    in.key = static_cast<unsigned>(key);
    in.ctrl = modifiers & MK_CONTROL;
    in.shift = modifiers & MK_SHIFT;
    in.alt = modifiers & MK_ALT;
    in.page = CurrentPage();
    CControlUI *focus = paintManager.GetFocus();
    in.focusTakesText = focus && focus->TakesText();
    in.vaultPaneFocused = focusedPane_ == kPaneVault;
    KeyDecision d = RouteKey(in);
    if (d.action == KeyAction::Login)
        loginPage_->Login();
    else if (d.command != 0)
        InvokeCommand(d.command);
    return d.consumed;
}

// ===========================================================================
// Menus
// ===========================================================================

bool CMainWnd::MenuOpen() const {
    // A menu destroyed without CloseMenu leaves its old handle here, so the handle alone does not
    // prove that a menu is open.
    return openMenu_ != 0 && IsWindow(openMenu_);
}

// May be called with no menu open: it then just clears the key and resets the button colours, so
// callers need no test.
void CMainWnd::CloseMenu() {
    if (MenuOpen())
        DestroyWindow(openMenu_);
    openMenu_ = 0;
    openMenuKey_ = 0;
    for (CButtonUI *b : menuButtons_)
        b->SetTextColor(kMenuNormal);
}

// Takes a fresh snapshot on each call. The paste part rests on what the exchange last learned of
// the clipboard, so callers needing the present contents call RefreshClipboard first.
MenuState CMainWnd::CurrentMenuState() const {
    MenuState s;
    s.page = CurrentPage();
    s.homeView = vaultList_->InHome();
    s.vaultSelection = vaultList_->CountSelected();
    exchange_->FillPasteState(s);
    return s;
}

void CMainWnd::OnPressInWindow(Point at) {
    if (!MenuOpen())
        return;
    CControlUI *hit = paintManager.FindControlAt(at);
    for (CButtonUI *b : menuButtons_)
        if (hit == b)
            return; // its click opens its own menu in place of the open one
    // A press that reaches this point hit no menu button. HandleMessage still passes it to the
    // base window, so the same press also works on the control beneath it.
    CloseMenu();
}

void CMainWnd::OpenMenuOfButton(CButtonUI *button) {
    Rect r = button->GetPos();
    Point at = ClientToScreen(GetHWND(), {r.left, r.bottom + 5});
    OpenMenu(static_cast<int>(button->GetTag()), at, button);
}

void CMainWnd::OpenMenu(int key, Point at, CButtonUI *button) {
    const MenuDef *def = FindMenu(key);
    if (!def)
        return;
    CloseMenu();
    const unsigned request = ++menuRequests_;
    // Asking the clipboard runs the desktop's events meanwhile: a press or
    // a move onto another menu button may ask for another menu.
    exchange_->RefreshClipboard();
    if (request != menuRequests_)
        return;
    CloseMenu();
    if (button)
        button->SetTextColor(kMenuHot);
    HWND self = GetHWND();
    auto *menu = new CMenuWnd([self](int command) {
        // Posted, so the menu is gone before the command opens a window.
        ui::PostMessage(self, MsgRunMenuCommand, static_cast<WPARAM>(command));
    });
    if (!menu->Init(this)) {
        delete menu;
        return;
    }
    MenuState state = CurrentMenuState();
    for (int type : def->items) {
        const Command *c = type ? FindCommand(type) : nullptr;
        if (!c) {
            menu->AddItem(0, "", "", false);
            continue;
        }
        bool enabled = c->enabled(state);
        int icon = c->icon;
        if (key == kMenuView) // the view in force is marked
            icon = (type - kCmdViewDetails == viewMode_) ? 92 : 0;
        std::string image = icon ? std::to_string(enabled ? icon : icon + 20) + ".png" : "";
        menu->AddItem(type, LoadUiString(c->textId), image, enabled);
    }
    int width = IsChineseUi() ? def->widthChinese : def->widthEnglish;
    menu->Popup(at, {width, def->height});
    openMenu_ = menu->GetHWND();
    openMenuKey_ = key;
}

// ===========================================================================
// Commands: the rows of win/app/commands.cpp, their handlers in
// main_commands.cpp
// ===========================================================================

void CMainWnd::ChooseCommand(int type) {
    CloseMenu();
    const Command *c = FindCommand(type);
    if (!c || !c->enabled(CurrentMenuState()))
        return;
    InvokeCommand(type);
}

void CMainWnd::InvokeCommand(int type) {
    const Command *c = FindCommand(type);
    CommandHandler handler = HandlerOf(type);
    if (!c || !handler)
        return;
    if (c->post) {
        PostMessage(c->post);
        return;
    }
    CloseMenu();
    if (c->enabled(CurrentMenuState()))
        handler(*this);
}

void CMainWnd::OnCommandMessage(const Command &c) {
    if ((c.arrival & kArrivalChecksRule) && !c.enabled(CurrentMenuState()))
        return;
    if ((c.arrival & kArrivalNoRunningJob) && TransferRunning()) {
        ShowMessageWarningId(this, strings::kJobRunning);
        return;
    }
    if (CommandHandler handler = HandlerOf(c.type))
        handler(*this);
}

// ===========================================================================
// Jobs
// ===========================================================================

bool CMainWnd::RunJob(JobUnitPtr unit, JobOutcome *outcome) {
    JobOutcome ended = RunJobWithProgress(this, std::move(unit));
    if (outcome)
        *outcome = ended;
    return !CloseIfHeld();
}

JobOutcome CMainWnd::RunOtherJob(TransferJobPtr job) {
    JobOutcome outcome;
    RunJob(TransferUnit(std::move(job)), &outcome);
    return outcome;
}

bool CMainWnd::CloseIfHeld() {
    if (!closeAfterJob_)
        return false;
    closeAfterJob_ = false;
    Close(IDCLOSE);
    return true;
}

void CMainWnd::ChooseAndTransfer(bool (CVaultPane::*choose)(PaneTransfer *)) {
    PaneTransfer transfer;
    if ((vaultPane_.get()->*choose)(&transfer))
        RunPaneTransfer(transfer);
}

void CMainWnd::RunPaneTransfer(const PaneTransfer &t) {
    TransferJobPtr job;
    switch (t.mode) {
    case PaneTransfer::Mode::Delete:
        job = MakeDeleteJob(t.sources, t.sourcesOnComputer);
        break;
    case PaneTransfer::Mode::Move:
        job = MakeMoveJob(t.sources, t.destination);
        break;
    case PaneTransfer::Mode::Copy: // between the two sides
        job = t.sourcesOnComputer ? MakeAddJob(t.sources, t.destination)
                                  : MakeSaveJob(t.sources, t.destination);
        break;
    }
    // The progress window told how the job ended; the pane shows the rest.
    JobOutcome outcome;
    if (!RunJob(TransferUnit(job), &outcome) || NothingMoved(outcome))
        return;
    vaultPane_->AfterTransfer(t);
    RefreshStatus();
}

void CMainWnd::RunExchangeJob(TransferJobPtr job, const std::string &selectName) {
    JobOutcome outcome;
    if (!RunJob(TransferUnit(job), &outcome) || NothingMoved(outcome))
        return;
    PaneTransfer done;
    done.sources = job->sources;
    done.sourcesOnComputer = job->sourceOnComputer;
    done.destination = job->destinationFolder;
    done.destinationOnComputer = job->destinationOnComputer;
    done.selectAfter = job->destinationOnComputer ? std::string() : selectName;
    vaultPane_->AfterTransfer(done);
    if (job->sourceOnComputer || job->destinationOnComputer) {
        CComputerListUI &list = computerPane_->List();
        if (!list.CurrentFolder().empty())
            computerPane_->LocatePath(list.CurrentFolder(), true);
        if (job->destinationOnComputer)
            list.SelectByName(selectName);
    }
    RefreshStatus();
}

// ===========================================================================
// Lock and texts
// ===========================================================================

void CMainWnd::Lock() {
    CloseMenu();
    SessionForgetPassword();
    // A locked program offers nothing of the vault to other programs.
    exchange_->Forget();
    RefreshPasteButton();
    loginPage_->Reset();
    tabMain_->SelectItem(kPageLogin);
    btnLock_->SetVisible(false);
}

void CMainWnd::ApplyLanguageTexts() {
    for (size_t i = 0; i < std::size(kMenuButtons); ++i)
        menuButtons_[i]->SetText(LoadUiString(kMenuButtons[i].textId));
    btnLock_->SetText(LoadUiString(strings::kLock));
    Need<CLabelUI>(paintManager, "txtProduct")->SetText(LoadUiString(strings::kProductName));
    SetWindowTitle(GetHWND(), LoadUiString(strings::kProductName));
    loginPage_->ApplyTexts();
    // Operate page.
    SetTexts(paintManager, {{"txtProtectFile", strings::kVaultPaneTitle},
                            {"btnBack", strings::kToolbarBack},
                            {"btnNext", strings::kToolbarNext},
                            {"btnHome", strings::kToolbarHome},
                            {"btnAddFile", strings::kToolbarAddFile},
                            {"btnNewFolder", strings::kToolbarNewFolder},
                            {"btnCopy", strings::kToolbarCopy},
                            {"btnCut", strings::kToolbarCut},
                            {"btnPaste", strings::kToolbarPaste},
                            {"txtMyComputer", strings::kComputerPaneTitle},
                            {"txtDisk", strings::kDrive}});
    if (searchPlaceholder_)
        edtSearch_->SetText(LoadUiString(strings::kSearchPlaceholder));
    vaultList_->ApplyTexts();
    if (computerPane_)
        computerPane_->List().ApplyTexts();
    txtProtectMode_->SetText(FormatUiString(strings::kProtectionMode, "AES256"));
    RefreshStatus();
    // Agreement page: fixed texts of the program.
    txtAgreementTitle_->SetText(AgreementTitle());
    txtAgreement_->SetText(AgreementText());
    opnAccept_->SetText(IsChineseUi() ? "我同意" : "I Agree");
    btnAgreementNext_->SetText(IsChineseUi() ? "下一步" : "Next");
}

// ===========================================================================
// Status line
// ===========================================================================

void CMainWnd::RefreshStatus() {
    uint64_t free = 0, total = 0;
    if (!GetDriveSpace(SessionDrive(), &free, &total) || total == 0)
        return; // the texts stay as they are
    char used[64];
    snprintf(used, sizeof used, LoadUiString(strings::kSpaceUsed).c_str(),
             static_cast<double>(total - free) * 100.0 / static_cast<double>(total));
    txtUsed_->SetText(used);
    txtFree_->SetText(FormatUiString(strings::kSpaceFree, FormatByteSize(free)));
}

// ===========================================================================
// The panes' messages
// ===========================================================================

void CMainWnd::OnPaneMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case MsgSetFocusPane:
        focusedPane_ = static_cast<int>(wParam);
        break;
    case MsgVaultListChanged:
        // The enabled state of paste depends on the view and the selection, so the button is
        // refreshed along with the pane.
        vaultPane_->OnListChanged();
        RefreshPasteButton();
        break;
    case MsgVaultFolderChanged:
        vaultPane_->OnFolderChanged();
        break;
    case MsgShowContextMenu: {
        // The menu opens 20 pixels above the pointer.
        Point at = *reinterpret_cast<const Point *>(lParam);
        CloseMenu();
        // lParam points at the sender's Point, which must stay valid until this returns, so the
        // message has to be sent rather than posted. No button is passed, so none is highlighted.
        OpenMenu(static_cast<int>(wParam), {at.x, at.y - 20});
        break;
    }
    case MsgOpenVaultFile:
        // The message carries no file name; the list keeps the item to open until it is asked for
        // here.
        opener_->Open(vaultList_->PendingOpen());
        break;
    default:
        break;
    }
}

// ===========================================================================
// Copy, cut, paste and drag and drop
// ===========================================================================

void CMainWnd::Paste() {
    // Looked at afresh: a change of owner may not have been told yet.
    exchange_->RefreshClipboard();
    if (IsCommandEnabled(kCmdPaste, CurrentMenuState()))
        exchange_->Paste();
    RefreshPasteButton();
}

void CMainWnd::RefreshPasteButton() {
    if (btnPaste_ && exchange_)
        btnPaste_->SetEnabled(IsCommandEnabled(kCmdPaste, CurrentMenuState()));
}

// Clipboard changes and finished drops leave the switch by break and refresh the paste button. The
// drag messages return directly, and those for hovering and dropping hand the exchange's answer
// back to the sender.
LRESULT CMainWnd::OnExchangeMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROYCLIPBOARD:
        exchange_->OnClipboardLost();
        break;
    case WM_CLIPBOARDUPDATE:
        exchange_->RefreshClipboard();
        break;
    case MsgDragStarted:
        CloseMenu();
        exchange_->StartDrag(static_cast<int>(wParam));
        return 0;
    case WM_DRAGOVER:
        return exchange_->OnDragOver(*reinterpret_cast<const DragOverInfo *>(lParam));
    case WM_DRAGLEAVE:
        exchange_->OnDragLeave();
        return 0;
    case WM_DROPDATA:
        return exchange_->OnDrop(*reinterpret_cast<const DropInfo *>(lParam));
    case WM_DRAGEND:
        exchange_->OnDragEnd();
        return 0;
    case MsgRunDrop:
        exchange_->RunPendingDrop();
        break;
    default:
        return 0;
    }
    RefreshPasteButton();
    return 0;
}

// ===========================================================================
// Drive watch and shutdown
// ===========================================================================

void CMainWnd::CheckDrive() {
    if (drive_.present())
        return;
    KillTimer(GetHWND(), kTimerDrive);
    driveGone_ = true;
    if (Shutdown(Ending::Closed))
        Close(IDCLOSE);
}

// The order of the end, whatever asked for it:
//  1. The open menu closes.
//  2. A running job is cancelled and the end waits for it: its worker
//     writes into the vault that step 6 unmounts. Its starter (RunJob)
//     closes the window again once it is back.
//  3. When the drive went, the user hears so (905).
//  4. A last pass writes back an edit saved a moment ago, while the window
//     and the vault are still there (not when the drive went, nor when the
//     window goes without a close).
//  5. Temporary folders: copies whose edits are not in the vault stay and
//     the user hears where; everything else of this run's private folder
//     goes. The clipboard lets go of the vault's items and the copies
//     decrypted for other programs go.
//  6. The vault is unmounted.
//  7. The window goes (WM_CLOSE's default), and with it the message loop.
// A close that comes while these steps run stops the last pass's job and
// waits for them.
bool CMainWnd::Shutdown(Ending ending) {
    CloseMenu();
    if (ending_ == EndState::Done)
        return true;
    if (ending_ == EndState::Ending) {
        // Another close while the end runs (its last pass, a message): the
        // job of the pass stops, and the end already under way goes on.
        CancelRunningTransfer();
        return false;
    }
    if (ending == Ending::Closed && CancelRunningTransfer()) {
        closeAfterJob_ = true;
        return false;
    }
    ending_ = EndState::Ending;
    KillTimer(GetHWND(), kTimerDrive);
    if (driveGone_)
        ShowMessageWarningId(this, strings::kDriveRemoved);
    if (opener_)
        ShowKeptCopies(opener_->Shutdown(ending == Ending::Closed && !driveGone_));
    if (exchange_)
        exchange_->Shutdown();
    if (mounted_)
        SessionUnmount();
    mounted_ = false;
    ending_ = EndState::Done;
    return true;
}

void CMainWnd::ShowKeptCopies(const std::vector<std::string> &kept) {
    for (const std::string &copy : kept)
        ShowMessageError(nullptr, LoadUiString(strings::kProductName),
                         FormatUiString(strings::kCopyKept, copy), LoadUiString(strings::kConfirm));
}

LRESULT CMainWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wParam && !shownOnce_) {
            shownOnce_ = true;
            LRESULT r = CBaseDuilibWnd::HandleMessage(msg, wParam, lParam);
            // After the window is on screen: the decision may show a message.
            PostMessage(MsgStartUp);
            return r;
        }
        break;
    case MsgStartUp:
        OnFirstShow();
        return 0;
    case MsgStatusRefresh:
        RefreshStatus();
        return 0;
    case MsgCloseMenu:
        if (wParam == 0 || wParam == openMenu_)
            CloseMenu();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        OnPressInWindow({LParamX(lParam), LParamY(lParam)});
        break;
    case WM_ENABLE:
        if (!wParam) // a modal window opens over this one
            CloseMenu();
        break;
    case MsgSetFocusPane:
    case MsgVaultListChanged:
    case MsgVaultFolderChanged:
    case MsgShowContextMenu:
    case MsgOpenVaultFile:
        OnPaneMessage(msg, wParam, lParam);
        return 0;
    case MsgRunMenuCommand:
        ChooseCommand(static_cast<int>(wParam));
        return 0;
    case WM_DESTROYCLIPBOARD:
    case WM_CLIPBOARDUPDATE:
    case MsgDragStarted:
    case WM_DRAGOVER:
    case WM_DRAGLEAVE:
    case WM_DROPDATA:
    case WM_DRAGEND:
    case MsgRunDrop:
        return exchange_ ? OnExchangeMessage(msg, wParam, lParam) : 0;
    case MsgOpenRequest:
        opener_->HandleRequests();
        return 0;
    case WM_KEYDOWN:
        if (OnKeyDown(wParam, lParam))
            return 0;
        break;
    case WM_TIMER:
        if (wParam == kTimerDrive) {
            CheckDrive();
            return 0;
        }
        break;
    case WM_CLOSE:
        if (!Shutdown(Ending::Closed))
            return 0;
        break;
    case WM_DESTROY:
        Shutdown(Ending::Destroyed);
        PostQuitMessage(0);
        break;
    default:
        if (const Command *c = FindCommandOfMessage(msg)) {
            OnCommandMessage(*c);
            return 0;
        }
        break;
    }
    return CBaseDuilibWnd::HandleMessage(msg, wParam, lParam);
}

} // namespace vui
