// The question about a copy of a vault file kept outside the vault that
// differs from the vault's file: write the copy back, open the vault's
// version, or keep both (the copy moved aside). Closing it changes
// nothing.
#pragma once

#include <string>

#include "app/open_in_place.h"
#include "platform/ui/base_wnd.h"

namespace vui {

// "A copy of this file kept outside the vault differs from the file in the
// vault:\n%s"
constexpr int kMsgKeptCopyQuestion = 5404;

class CKeptCopyWnd : public ui::CBaseDuilibWnd {
  public:
    app::KeptCopyChoice Ask(ui::CWindowWnd *owner, const std::string &copyPath);
    void Notify(ui::TNotify &msg) override;

  private:
    void SetUp(const std::string &copyPath);
    ui::CButtonUI *btnWriteBack_ = nullptr;
    ui::CButtonUI *btnOpenVault_ = nullptr;
    ui::CButtonUI *btnKeepBoth_ = nullptr;
};

} // namespace vui
