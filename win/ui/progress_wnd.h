// The progress window of a job of the runner (a transfer, a backup), and
// the report that carries the job's worker messages to it.
//
// The worker sends each message and waits (SendMessage): the window shows
// the percentage, asks the exist prompt when a destination exists, shows
// messages 804, 805, 5302 and, at the end, what was left out or 819, then
// closes. Its Cancel button disables itself and sets the job's cancel; a
// close of the window while the job runs counts as Cancel, so the window
// never goes away under a running worker.
#pragma once

#include <functional>

#include "app/job_runner.h"
#include "app/transfer_report.h"
#include "platform/ui/base_wnd.h"
#include "platform/ui/label.h"
#include "platform/ui/progress.h"
#include "win/ui/exist_prompt.h"
#include "win/ui/lookup.h"

namespace vui {

// The messages a job's worker sends to the window that watches it
// (WM_USER based).
enum JobMessage : unsigned {
    MsgProgress = 1025,     // wParam: the percentage
    MsgJobFinished = 1026,  // closes the progress window
    MsgJobFailed = 1028,    // message 819, then closes the progress window
    MsgDiskFull = 1030,     // message 804
    MsgFileTooLarge = 1031, // message 805
    MsgSameCutPath = 1035,  // wParam: the refusal's message (816, 5301 or 5302)
    MsgRestoreDoubt = 1036, // wParam: a RestoreDoubt; asks the user; nonzero restores anyway
    MsgConflict = 1094,     // asks the user; the answer is the exist prompt's result
};

// The progress window's title of a job.
int JobTitleId(app::JobKind kind);
// The message that says why a job was refused.
int RefusalMessageId(app::Refusal why);
// The exist prompt's result as the engine's answer.
app::ConflictChoice ConflictChoiceOf(UINT promptResult);

// What MsgConflict carries (lParam): the worker waits, so it may point into
// the worker's stack.
struct ConflictQuestion {
    std::string destination;
    bool isDirectory = false;
    bool applyToAll = false; // the answer's check box
};

class CProcessWnd : public ui::CBaseDuilibWnd {
  public:
    explicit CProcessWnd(app::JobUnitPtr unit) : unit_(std::move(unit)) {}
    // A transfer job's window; it cancels the job itself (TransferUnit).
    explicit CProcessWnd(app::TransferJobPtr job)
        : CProcessWnd(app::TransferUnit(std::move(job))) {}
    // Opens the window over owner, starts the job with start once the
    // window exists, and runs until the job's end closes it. A runner that
    // is busy with another job: message 807, nothing runs.
    UINT Run(ui::CWindowWnd *owner, const std::function<app::JobRunner::Start()> &start);
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Notify(ui::TNotify &msg) override;

    // The percentage shown.
    int ShownPercent() const { return shown_; }
    // The exist prompt while it is open (for tests and the automation probe).
    CExistPromptWnd *OpenPrompt() const { return prompt_; }
    // Stops the job as its Cancel button would, for a reason outside the
    // window (drive removal, shutdown): an open exist prompt is answered
    // with Cancel, since the worker waits for that answer.
    void CancelFromOutside();

  private:
    void SetUp();
    void ShowPercent(int percent);
    LRESULT AskConflict(ConflictQuestion &q);
    void EndJob(const app::JobOutcome *outcome, bool failed);
    void Cancel();

    app::JobUnitPtr unit_;
    ui::CProgressUI *pgs_ = nullptr;
    ui::CLabelUI *txtValue_ = nullptr;
    ui::CButtonUI *btnCancel_ = nullptr;
    CExistPromptWnd *prompt_ = nullptr;
    int shown_ = 0;
    bool ended_ = false;
};

// Sends the worker messages to a progress window (a report for the engine).
class ProgressWindowReport : public app::PercentReport {
  public:
    explicit ProgressWindowReport(CProcessWnd &window) : window_(window) {}
    void Percent(int percent) override;
    app::ConflictAnswer Conflict(const std::string &destination, bool isDirectory) override;
    void DiskFull(const std::string &destination) override;
    void FileTooLarge(const std::string &source) override;
    void Refused(app::Refusal why) override;
    void Finished(const app::JobOutcome &outcome) override;
    void Failed(const app::JobOutcome &outcome) override;

  private:
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    CProcessWnd &window_;
};

// The text that tells what a job left out ("" when nothing).
std::string LeftOutText(const app::JobOutcome &outcome);
// The text that names the folders a job could not delete afterwards (""
// when none).
std::string NotDeletedText(const std::vector<std::string> &folders);
// Message 819 with the item at fault and why.
std::string FailureText(const app::JobOutcome &outcome);

} // namespace vui
