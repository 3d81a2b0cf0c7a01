// The question about a copy of a vault file kept outside the vault that
// differs from the vault's file: write the copy back, open the vault's
// version, or keep both (the copy moved aside). Closing it changes
// nothing.
#pragma once

#include <string>

#include "app/open_in_place.h"
#include "platform/ui/base_wnd.h"
#include "win/ui/strings/string_ids.h"

namespace vui {

// The question the window asks (its id, for the window's tests too).
constexpr int kMsgKeptCopyQuestion = strings::kKeptCopyQuestion;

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
