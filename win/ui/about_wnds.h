// The about window and the agreement window.
#pragma once

#include <string>

#include "platform/ui/base_wnd.h"
#include "platform/ui/label.h"
#include "win/ui/lookup.h"

namespace vui {

// The agreement in the current language: title and body.
std::string AgreementTitle();
std::string AgreementText();

class CAboutWnd : public ui::CBaseDuilibWnd {
  public:
    UINT Show(ui::CWindowWnd *owner);
    void Notify(ui::TNotify &msg) override;

  private:
    void SetUp();
    ui::CControlUI *txtAgreement_ = nullptr;
    ui::CControlUI *txtAddr_ = nullptr;
    ui::CButtonUI *btnOK_ = nullptr;
};

class CAgreementWnd : public ui::CBaseDuilibWnd {
  public:
    UINT Show(ui::CWindowWnd *owner);

  private:
    void SetUp();
};

UINT ShowAbout(ui::CWindowWnd *owner);
UINT ShowAgreement(ui::CWindowWnd *owner);

} // namespace vui
