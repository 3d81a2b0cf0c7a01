#include "win/ui/progress_wnd.h"

#include <cerrno>
#include <cstring>

#include "platform/ui/strings.h"
#include "win/app/vault_edits.h"
#include "win/ui/message_wnd.h"

using namespace winapp;
using namespace app;

namespace vui {

using namespace ui;

int JobTitleId(JobKind kind) {
    switch (kind) {
    case JobKind::Transfer:
        return 4106; // "File transferring..."
    case JobKind::Delete:
        return 4107; // "File Deleting..."
    case JobKind::Backup:
        return 4105; // "Backing up..."
    case JobKind::Format:
        return 4109; // "Please do not quit during formatting process."
    case JobKind::Restore:
        return 3401; // "Restoring Backup Data" (the restore wizard's progress page)
    case JobKind::Tidy:
        return 4110; // "Tidying the vault..."
    case JobKind::OpenedCopy:
        return 5006; // "Reading"
    }
    return 4106;
}

int RefusalMessageId(Refusal why) {
    switch (why) {
    case Refusal::IntoItself:
        return 816; // the destination folder is a subfolder of the source folder
    case Refusal::SameCopyPath:
        return 5301; // don't allow the same copy path
    case Refusal::SameCutPath:
    case Refusal::None:
        break;
    }
    return 5302; // don't allow the same cut path
}

ConflictChoice ConflictChoiceOf(UINT promptResult) {
    switch (promptResult) {
    case kPromptReplace:
        return ConflictChoice::Replace;
    case kPromptSkip:
        return ConflictChoice::Skip;
    case kPromptClosed:
        return ConflictChoice::Closed;
    }
    return ConflictChoice::Cancel; // kPromptCancel, or no answer at all
}

void CProcessWnd::SetUp() {
    paintManager.AttachDialog(BuildSkin("processSkin.xml"));
    paintManager.AddNotifier(this);
    pgs_ = Need<CProgressUI>(paintManager, "pgs");
    txtValue_ = Need<CLabelUI>(paintManager, "txtValue");
    btnCancel_ = Need<CButtonUI>(paintManager, "btnCancel");
    Need<CLabelUI>(paintManager, "txtTime")->SetVisible(false); // no time estimate
    std::string title = LoadUiString(static_cast<UINT>(JobTitleId(unit_->Kind())));
    Need<CLabelUI>(paintManager, "txtTitle")->SetText(title);
    SetWindowTitle(GetHWND(), title);
    btnCancel_->SetText(LoadUiString(903));
    pgs_->SetMinValue(0);
    pgs_->SetMaxValue(100);
    shown_ = -1;
    ShowPercent(0);
}

UINT CProcessWnd::Run(CWindowWnd *owner, const std::function<JobRunner::Start()> &start) {
    return RunModal(owner, [&] {
        // The controls must be looked up before the job starts, since the worker's first
        // percentage writes to them.
        SetUp();
        if (start() != JobRunner::Start::Started) {
            // No job will send an end message here, so ended_ is set by hand; otherwise a WM_CLOSE
            // would count as Cancel and leave the window open.
            ended_ = true;
            ShowMessageWarningId(this, 807);
            Close(IDCANCEL);
        }
    });
}

void CProcessWnd::ShowPercent(int percent) {
    // Values above 100 are capped, so 104 after 100 changes nothing and is not redrawn.
    percent = std::min(percent, 100);
    if (percent == shown_)
        return;
    shown_ = percent;
    txtValue_->SetText(std::to_string(percent) + "%");
    pgs_->SetValue(percent);
}

void CProcessWnd::Cancel() {
    btnCancel_->SetEnabled(false);
    unit_->CancelFlag() = true;
}

void CProcessWnd::CancelFromOutside() {
    if (ended_)
        return;
    Cancel();
    if (prompt_)
        prompt_->Close(kPromptCancel);
}

LRESULT CProcessWnd::AskConflict(ConflictQuestion &q) {
    CExistPromptWnd prompt;
    prompt_ = &prompt;
    UINT answer = prompt.Show(this, q.destination);
    prompt_ = nullptr;
    q.applyToAll = prompt.applyToAll;
    return answer == kNoResult ? LRESULT{kPromptCancel} : static_cast<LRESULT>(answer);
}

// The worker waits in its send until this returns, so outcome stays valid while the messages are
// open. A failure hides the left-out list, but folders that could not be deleted are named in
// either case.
void CProcessWnd::EndJob(const JobOutcome *outcome, bool failed) {
    ended_ = true;
    if (failed)
        ShowMessageError(this, LoadUiString(901), FailureText(*outcome), LoadUiString(902));
    else if (std::string left = LeftOutText(*outcome); !left.empty())
        ShowMessageWarning(this, LoadUiString(901), left, LoadUiString(902));
    if (std::string kept = NotDeletedText(outcome->notDeleted); !kept.empty())
        ShowMessageWarning(this, LoadUiString(901), kept, LoadUiString(902));
    Close(IDOK);
}

LRESULT CProcessWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case MsgProgress:
        ShowPercent(static_cast<int>(wParam));
        return 0;
    case MsgConflict:
        return AskConflict(*reinterpret_cast<ConflictQuestion *>(lParam));
    case MsgDiskFull:
        ShowMessageWarningId(this, 804);
        return 0;
    case MsgFileTooLarge:
        ShowMessageWarningId(this, 805);
        return 0;
    case MsgSameCutPath:
        ShowMessageWarningId(this, wParam ? static_cast<int>(wParam)
                                          : RefusalMessageId(Refusal::SameCutPath));
        return 0;
    case MsgJobFinished:
    case MsgJobFailed:
        EndJob(reinterpret_cast<const JobOutcome *>(lParam), msg == MsgJobFailed);
        return 0;
    case WM_CLOSE:
        if (!ended_) { // closed by the system while the worker runs
            Cancel();
            return 0;
        }
        break;
    }
    return CBaseDuilibWnd::HandleMessage(msg, wParam, lParam);
}

void CProcessWnd::Notify(TNotify &msg) {
    if (msg.type == notify::kClick && msg.sender == btnCancel_)
        Cancel();
    CBaseDuilibWnd::Notify(msg);
}

// ---- the report -------------------------------------------------------

LRESULT ProgressWindowReport::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ui::SendMessage(window_.GetHWND(), msg, wParam, lParam);
}

void ProgressWindowReport::Percent(int percent) {
    Send(MsgProgress, static_cast<WPARAM>(percent));
}

ConflictAnswer ProgressWindowReport::Conflict(const std::string &destination, bool isDirectory) {
    ConflictQuestion q{destination, isDirectory, false};
    LRESULT r = Send(MsgConflict, 0, reinterpret_cast<LPARAM>(&q));
    // 0: the window is gone; nobody can answer, so the job stops.
    if (r == 0)
        return {ConflictChoice::Cancel, false};
    return {ConflictChoiceOf(static_cast<UINT>(r)), q.applyToAll};
}

void ProgressWindowReport::DiskFull(const std::string &) {
    Send(MsgDiskFull);
}

void ProgressWindowReport::FileTooLarge(const std::string &) {
    Send(MsgFileTooLarge);
}

void ProgressWindowReport::Refused(Refusal why) {
    Send(MsgSameCutPath, static_cast<WPARAM>(RefusalMessageId(why)));
}

void ProgressWindowReport::Finished(const JobOutcome &outcome) {
    Send(MsgJobFinished, 0, reinterpret_cast<LPARAM>(&outcome));
}

void ProgressWindowReport::Failed(const JobOutcome &outcome) {
    Send(MsgJobFailed, 0, reinterpret_cast<LPARAM>(&outcome));
}

// ---- texts --------------------------------------------------------------

namespace {

// One line a name, at most five (the message window stays a message).
template <typename Items, typename NameOf> std::string ListOf(const Items &items, NameOf nameOf) {
    // With seven items the text has five names and a last line "..."; with exactly five there are
    // no dots.
    constexpr size_t kShown = 5;
    std::string list;
    for (size_t i = 0; i < items.size() && i < kShown; ++i)
        list += (i ? "\n" : "") + nameOf(items[i]);
    if (items.size() > kShown)
        list += "\n...";
    return list;
}

} // namespace

std::string LeftOutText(const JobOutcome &outcome) {
    if (outcome.leftOut.empty())
        return {};
    return FormatUiString(
        4204, ListOf(outcome.leftOut, [](const LeftOutItem &i) { return PromptName(i.path); }));
}

// The whole path: the user has to find the folder to delete it.
std::string NotDeletedText(const std::vector<std::string> &folders) {
    if (folders.empty())
        return {};
    return FormatUiString(4205, ListOf(folders, [](const std::string &f) { return f; }));
}

// Builds the general message, then a line such as "name: reason (system error text)". Without a
// path only the general message is returned, and an error of 0 leaves out the brackets.
std::string FailureText(const JobOutcome &outcome) {
    const TransferFailure &f = outcome.failure;
    // A full drive is the failure the user can mend: it is said first.
    std::string text = LoadUiString(f.error == ENOSPC ? kMsgVaultFull : 819);
    if (f.path.empty())
        return text;
    text += "\n" + PromptName(f.path) + ": " + f.why;
    if (f.error)
        text += std::string(" (") + std::strerror(f.error) + ")";
    return text;
}

} // namespace vui
