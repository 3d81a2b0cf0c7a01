#include "win/ui/recover_wnd.h"

#include <ctime>

#include "app/side_tree.h"
#include "backup/backup_slots.h"
#include "platform/ui/combo.h"
#include "platform/ui/strings.h"
#include "win/app/backup_rows.h"
#include "win/app/vault_jobs.h"
#include "win/ui/message_wnd.h"
#include "win/ui/progress_wnd.h"
#include "win/ui/strings/string_ids.h"
#include "win/ui/transfer_jobs.h"

using namespace backup;
using namespace app;
using namespace winapp;

namespace vui {

using namespace ui;

namespace {

// The restore job's report: the worker's messages sent to the wizard, each
// waited for, as the progress window gets them.
class WizardReport : public PercentReport {
  public:
    explicit WizardReport(HWND wizard) : wizard_(wizard) {}
    void Percent(int percent) override {
        ui::SendMessage(wizard_, MsgProgress, static_cast<WPARAM>(percent), 0);
    }
    void Finished(const JobOutcome &outcome) override {
        ui::SendMessage(wizard_, MsgJobFinished, 0, reinterpret_cast<LPARAM>(&outcome));
    }
    void Failed(const JobOutcome &outcome) override {
        ui::SendMessage(wizard_, MsgJobFailed, 0, reinterpret_cast<LPARAM>(&outcome));
    }
    bool RestoreAnyway(RestoreDoubt doubt) override {
        return ui::SendMessage(wizard_, MsgRestoreDoubt, static_cast<WPARAM>(doubt), 0) != 0;
    }

  private:
    HWND wizard_;
};

// The message of each doubt, with the backup's date for its %s.
int DoubtTextId(RestoreDoubt doubt) {
    switch (doubt) {
    case RestoreDoubt::Damaged:
        return strings::kBackupDamaged;
    case RestoreDoubt::RootDamaged:
        return strings::kBackupNoRootIndex;
    case RestoreDoubt::OtherVault:
        return strings::kBackupOtherVault;
    case RestoreDoubt::OtherPassword:
        return strings::kBackupOtherPassword;
    }
    return strings::kBackupDamaged;
}

} // namespace

CRecoverWnd::CRecoverWnd(std::string base, std::string drive, std::function<void()> releaseCore,
                         const SecretText &password, JobRunner &runner)
    : base_(std::move(base)), drive_(std::move(drive)), releaseCore_(std::move(releaseCore)),
      password_(password.Text()), runner_(runner) {}

// The window cannot close while its restore runs; a job started and not
// yet waited for is waited for here.
CRecoverWnd::~CRecoverWnd() {
    if (job_) {
        job_->CancelFlag() = true;
        EndReportedJob(runner_);
    }
}

UINT CRecoverWnd::Show(CWindowWnd *owner) {
    UINT result = RunModal(owner, [this] { SetUp(); });
    if (job_) { // the worker has told its end; it is ending or gone
        EndReportedJob(runner_);
        job_.reset();
    }
    return result;
}

void CRecoverWnd::SetUp() {
    paintManager.AttachDialog(BuildSkin("recoverSkin.xml"));
    paintManager.AddNotifier(this);
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    tab_ = Need<CTabLayoutUI>(paintManager, "tabRecover");
    for (const char *page : {"recoverPage1.xml", "recoverPage2.xml", "recoverPage3.xml",
                             "recoverPage4.xml", "recoverPage5.xml"}) {
        CControlUI *root = BuildSkin(page);
        if (!root)
            throw SkinLookupError(page, "the page", "it could not be built");
        tab_->Add(root);
    }
    auto *vaults = Need<CComboUI>(paintManager, "cbPage1Vaults");
    cbVaults_ = vaults;
    btnPage1Next_ = Need<CButtonUI>(paintManager, "btnPage1Next");
    listFile_ = Need<CListUI>(paintManager, "listFile");
    btnPage2Next_ = Need<CButtonUI>(paintManager, "btnPage2Next");
    pgsPage4_ = Need<CProgressUI>(paintManager, "pgsPage4");
    txtPage4Value_ = Need<CLabelUI>(paintManager, "txtPage4Value");
    txtPage5Title_ = Need<CLabelUI>(paintManager, "txtPage5Title");
    txtPage5Describe_ = Need<CLabelUI>(paintManager, "txtPage5Describe");
    for (const char *name : {"btnPage1Cancel", "btnPage2Back", "btnPage2Cancel", "btnPage3Back",
                             "btnPage3Recover", "btnPage3Cancel", "btnPage5OK"})
        Need<CButtonUI>(paintManager, name);

    SetTexts(paintManager, {{"txtTitle", strings::kRecoverTitle},
                            {"txtPage1Title", strings::kRecoverPage1Title},
                            {"txtPage1Describe", strings::kRecoverPage1Text},
                            {"btnPage1Next", strings::kRecoverPage1Next},
                            {"btnPage1Cancel", strings::kRecoverPage1Cancel},
                            {"txtPage2Describe", strings::kRecoverPage2Text},
                            {"btnPage2Back", strings::kRecoverPage2Back},
                            {"btnPage2Next", strings::kRecoverPage2Next},
                            {"btnPage2Cancel", strings::kRecoverPage2Cancel},
                            {"hdrName", strings::kBackupColumnName},
                            {"hdrAge", strings::kBackupColumnAge},
                            {"hdrSize", strings::kBackupColumnSize},
                            {"hdrDate", strings::kBackupColumnDate},
                            {"txtPage3Describe", strings::kRecoverPage3Text},
                            {"btnPage3Back", strings::kRecoverPage3Back},
                            {"btnPage3Recover", strings::kRecoverPage3Restore},
                            {"btnPage3Cancel", strings::kRecoverPage3Cancel},
                            {"txtPage4Title", strings::kRecoverPage4Title},
                            {"btnPage5OK", strings::kRecoverPage5Confirm}});
    SetWindowTitle(GetHWND(), LoadUiString(strings::kRecoverTitle));
    for (int id : {strings::kRecoverSourcePrompt, strings::kRecoverSourceDrive}) {
        auto *item = new CListLabelElementUI;
        item->SetText(LoadUiString(static_cast<UINT>(id)));
        vaults->Add(item);
    }
    vaults->SelectItem(0, false);
    SetPrimaryEnabled(btnPage1Next_, false);
    SetPrimaryEnabled(btnPage2Next_, false);
    GoTo(kPageDrive);
}

void CRecoverWnd::GoTo(int page) {
    tab_->SelectItem(page);
}

// Every slot of the base folder, by number: a backup is never hidden because
// the kept count was lowered or a lower slot was deleted by hand.
void CRecoverWnd::FillBackupList() {
    listFile_->RemoveAll();
    slotPaths_.clear();
    slotDates_.clear();
    SetPrimaryEnabled(btnPage2Next_, false);
    BackupRowTexts texts{LoadUiString(strings::kBackupDisk), LoadUiString(strings::kBackupAgeToday),
                         LoadUiString(strings::kBackupAgeDays),
                         LoadUiString(strings::kBackupDiskDamaged)};
    int64_t now = static_cast<int64_t>(time(nullptr));
    for (const BackupSlot &slot : ListBackupSlots(base_)) {
        uint64_t size = SideTreeSize({slot.path, true, true});
        BackupRow row = MakeBackupRow(slot.created, size, now, texts, slot.damaged);
        auto *item = new CListTextElementUI;
        item->SetText(0, row.name);
        item->SetText(1, row.age);
        item->SetText(2, row.size);
        item->SetText(3, row.date);
        item->SetText(row.date); // the row's own text names it for the automation probe
        listFile_->Add(item);
        slotPaths_.push_back(slot.path);
        slotDates_.push_back(row.date);
    }
}

void CRecoverWnd::StartRestore() {
    int row = listFile_->GetCurSel();
    if (row < 0 || row >= static_cast<int>(slotPaths_.size()))
        return;
    chosenDate_ = slotDates_[row];
    JobUnitPtr job = MakeRestoreJob(BackupCopyIn(slotPaths_[row]), drive_, releaseCore_, password_);
    report_ = std::make_unique<WizardReport>(GetHWND());
    // The page shows before the job starts: the worker's first percentage
    // lands on it.
    btnClose->SetEnabled(false);
    ShowProgress(0);
    GoTo(kPageProgress);
    running_ = true;
    if (StartReportedJob(job, *report_, runner_) != JobRunner::Start::Started) {
        running_ = false;
        btnClose->SetEnabled(true);
        GoTo(kPageWarning);
        ShowMessageWarningId(this, strings::kJobRunning);
        return;
    }
    job_ = job;
    ran_ = true;
}

void CRecoverWnd::ShowProgress(int percent) {
    percent = percent > 99 ? 100 : percent;
    txtPage4Value_->SetText(std::to_string(percent) + "%");
    pgsPage4_->SetValue(percent);
}

// A cancelled restore (a backup the user did not accept included) changed
// nothing, so it reports as a failure: the vault was not recovered, and
// the page says that it is unchanged, as after any failure. Old folders
// that could not be deleted are named over the result page.
void CRecoverWnd::ShowResult(const JobOutcome &outcome, bool failed) {
    outcome_ = outcome;
    running_ = false;
    succeeded_ = !failed && !outcome.cancelled;
    txtPage5Title_->SetText(
        LoadUiString(succeeded_ ? strings::kRecoverSucceeded : strings::kRecoverFailed));
    txtPage5Describe_->SetText(
        LoadUiString(succeeded_ ? strings::kRecoverSucceededText : strings::kRecoverUnchanged));
    txtPage5Describe_->SetVisible(true);
    btnClose->SetEnabled(true);
    GoTo(kPageResult);
    if (std::string kept = NotDeletedText(outcome.notDeleted); !kept.empty())
        ShowMessageWarning(this, LoadUiString(strings::kProductName), kept,
                           LoadUiString(strings::kConfirm));
}

void CRecoverWnd::Notify(TNotify &msg) {
    const NotifyRoute routes[] = {
        {notify::kItemSelect, "cbPage1Vaults",
         [this](TNotify &) {
             SetPrimaryEnabled(btnPage1Next_, static_cast<CComboUI *>(cbVaults_)->GetCurSel() == 1);
         }},
        {notify::kClick, "btnPage1Next",
         [this](TNotify &) {
             FillBackupList();
             GoTo(kPageBackups);
         }},
        {notify::kItemSelect, "listFile",
         [this](TNotify &) { SetPrimaryEnabled(btnPage2Next_, listFile_->GetCurSel() >= 0); }},
        {notify::kClick, "btnPage2Back",
         [this](TNotify &) {
             SetPrimaryEnabled(btnPage2Next_, false);
             GoTo(kPageDrive);
         }},
        {notify::kClick, "btnPage2Next", [this](TNotify &) { GoTo(kPageWarning); }},
        {notify::kClick, "btnPage3Back", [this](TNotify &) { GoTo(kPageBackups); }},
        {notify::kClick, "btnPage3Recover", [this](TNotify &) { StartRestore(); }},
        {notify::kClick, "btnPage5OK", [this](TNotify &) { Close(IDOK); }},
        {notify::kClick, "btnPage1Cancel", [this](TNotify &) { Close(IDCANCEL); }},
        {notify::kClick, "btnPage2Cancel", [this](TNotify &) { Close(IDCANCEL); }},
        {notify::kClick, "btnPage3Cancel", [this](TNotify &) { Close(IDCANCEL); }},
    };
    if (RouteNotify(routes, msg))
        return;
    CBaseDuilibWnd::Notify(msg);
}

LRESULT CRecoverWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case MsgProgress:
        ShowProgress(static_cast<int>(wParam));
        return 0;
    case MsgRestoreDoubt:
        // The worker waits for the answer; Cancel, or closing the message,
        // keeps the vault.
        return ShowMessageWarningChoice(
                   this, LoadUiString(strings::kProductName),
                   FormatUiString(DoubtTextId(static_cast<RestoreDoubt>(wParam)), chosenDate_),
                   LoadUiString(strings::kRestoreAnyway),
                   LoadUiString(strings::kRecoverPage3Cancel)) == IDOK;
    case MsgJobFinished:
    case MsgJobFailed:
        ShowResult(*reinterpret_cast<const JobOutcome *>(lParam), msg == MsgJobFailed);
        return 0;
    case WM_CLOSE:
        // While the restore runs the window stays: closing it asks the
        // worker to stop, and the result page follows.
        if (running_) {
            job_->CancelFlag() = true;
            return 0;
        }
        break;
    default:
        break;
    }
    return CBaseDuilibWnd::HandleMessage(msg, wParam, lParam);
}

} // namespace vui
