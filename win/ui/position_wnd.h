// The backup-location window: where backups go, whether old ones are
// replaced, and how many are kept. The rules are BackupLocationModel's.
#pragma once

#include "backup/backup_slots.h"
#include "platform/ui/base_wnd.h"
#include "platform/ui/combo.h"
#include "platform/ui/label.h"
#include "win/app/settings.h"
#include "win/ui/lookup.h"

namespace vui {

// 1 after Confirm, 2 after Cancel, 8 after the close button.
class CPositionWnd : public ui::CBaseDuilibWnd {
  public:
    CPositionWnd(winapp::SettingsStore &store, backup::SpecialFolders folders)
        : store_(store), folders_(std::move(folders)) {}
    UINT Show(ui::CWindowWnd *owner);
    void Notify(ui::TNotify &msg) override;

  private:
    void SetUp();
    void ShowCount();
    void ShowLocationTip();

    winapp::SettingsStore &store_;
    backup::SpecialFolders folders_;
    winapp::BackupLocationModel model_;
    ui::CComboUI *cbRecoverPos_ = nullptr;
    ui::COptionUI *optAutoRecover_ = nullptr;
    ui::CLabelUI *txtCount_ = nullptr;
};

} // namespace vui
