// The restore wizard: five pages (the drive, the backup, the warning, the
// progress, the result). The restore itself is a job of the one runner
// (MakeRestoreJob): it runs on the runner's worker and reports to this
// window (the transfer jobs' report messages, sent and waited for), whose
// modal loop keeps running meanwhile; while another job runs it is refused
// with 807 and the wizard stays on its warning page. The job checks the
// chosen backup first and asks, through this window, whether to restore
// one that is damaged or another vault's (3305-3308; Cancel keeps the
// vault).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/job_runner.h"
#include "app/secret_text.h"
#include "platform/ui/base_wnd.h"
#include "platform/ui/container.h"
#include "platform/ui/label.h"
#include "platform/ui/list.h"
#include "platform/ui/progress.h"
#include "win/ui/lookup.h"

namespace vui {

class CRecoverWnd : public ui::CBaseDuilibWnd {
  public:
    // base: the folder that holds the backup slots; drive: the vault's
    // drive; releaseCore lets the program's storage core go of the vault
    // (on the runner's worker); password: the logged-in user's, which the
    // backup is checked with (the wizard keeps its own wiping copy).
    CRecoverWnd(std::string base, std::string drive, std::function<void()> releaseCore,
                const app::SecretText &password, app::JobRunner &runner = app::ProgramJobRunner());
    ~CRecoverWnd() override;

    UINT Show(ui::CWindowWnd *owner);
    // Whether a restore ran (the session must then be renewed) and whether
    // it replaced the vault.
    bool RestoreRan() const { return ran_; }
    bool Succeeded() const { return succeeded_; }
    // The restore's outcome, once it ran.
    const app::JobOutcome &Outcome() const { return outcome_; }

    void Notify(ui::TNotify &msg) override;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    enum { kPageDrive = 0, kPageBackups, kPageWarning, kPageProgress, kPageResult };

    void SetUp();
    void FillBackupList();
    void StartRestore();
    void ShowProgress(int percent);
    void ShowResult(const app::JobOutcome &outcome, bool failed);
    void GoTo(int page);

    std::string base_, drive_;
    std::function<void()> releaseCore_;
    app::SecretText password_;
    app::JobRunner &runner_;
    std::vector<std::string> slotPaths_; // the rows' slots, in row order
    std::vector<std::string> slotDates_; // the rows' dates, which name them in questions
    std::string chosenDate_;             // the date of the backup being restored
    bool ran_ = false;
    bool succeeded_ = false;
    bool running_ = false;
    app::JobUnitPtr job_;
    std::unique_ptr<app::TransferReport> report_; // the job's, to this window
    app::JobOutcome outcome_;

    ui::CTabLayoutUI *tab_ = nullptr;
    ui::CControlUI *cbVaults_ = nullptr;
    ui::CButtonUI *btnPage1Next_ = nullptr;
    ui::CListUI *listFile_ = nullptr;
    ui::CButtonUI *btnPage2Next_ = nullptr;
    ui::CProgressUI *pgsPage4_ = nullptr;
    ui::CLabelUI *txtPage4Value_ = nullptr;
    ui::CLabelUI *txtPage5Title_ = nullptr;
    ui::CLabelUI *txtPage5Describe_ = nullptr;
};

} // namespace vui
