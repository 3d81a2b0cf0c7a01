// The restore wizard: five pages (the drive, the backup, the warning, the
// progress, the result). The restore itself (RestoreVault) runs on a worker
// thread that reports to this window by message; the user-interface thread
// keeps running the wizard's modal loop meanwhile.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/base_wnd.h"
#include "platform/ui/container.h"
#include "platform/ui/label.h"
#include "platform/ui/list.h"
#include "platform/ui/progress.h"
#include "win/ui/lookup.h"

namespace vui {

class CRecoverWnd : public ui::CBaseDuilibWnd {
  public:
    // base: the folder that holds the backup slots; drive: the vault's drive.
    CRecoverWnd(std::string base, std::string drive);
    ~CRecoverWnd() override;

    UINT Show(ui::CWindowWnd *owner);
    // Whether a restore ran (the session must then be renewed) and whether
    // it replaced the vault.
    bool RestoreRan() const { return ran_; }
    bool Succeeded() const { return succeeded_; }

    void Notify(ui::TNotify &msg) override;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    // What the worker sends (the transfer jobs' report messages).
    enum : UINT { kMsgProgress = 1025, kMsgFinished = 1026, kMsgFailed = 1028 };
    enum { kPageDrive = 0, kPageBackups, kPageWarning, kPageProgress, kPageResult };

    void SetUp();
    void FillBackupList();
    void StartRestore();
    void ShowProgress(int percent);
    void ShowResult(bool succeeded);
    void GoTo(int page);

    std::string base_, drive_;
    std::vector<std::string> slotPaths_; // the rows' slots, in row order
    bool ran_ = false;
    bool succeeded_ = false;
    bool running_ = false;
    std::atomic<bool> cancel_{false};
    std::thread worker_;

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
