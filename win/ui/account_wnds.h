// The two password windows: creating the vault's password on first use,
// and changing it. Both check the two entry fields as the user types and
// show the new password's strength.
#pragma once

#include "platform/ui/base_wnd.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "win/ui/lookup.h"

namespace vui {

class CMainWnd;

// The fields and labels the two windows share.
class CPasswordFormWnd : public ui::CBaseDuilibWnd {
  protected:
    void LookUpForm(const char *newField, const char *againField);
    void ApplyRuleHeight();
    // The live check: message and Confirm's state, then the strength.
    void ValidateEntries();
    void UpdateStrength();
    // The message of the live check, where it fits.
    void ShowValidation(int messageId);

    ui::CEditUI *edtNew_ = nullptr;
    ui::CEditUI *edtAgain_ = nullptr;
    ui::CEditUI *edtHint_ = nullptr;
    ui::CButtonUI *btnOK_ = nullptr;
    ui::CButtonUI *btnCancel_ = nullptr;
    ui::CLabelUI *txtWeak_ = nullptr;
    ui::CLabelUI *txtNormal_ = nullptr;
    ui::CLabelUI *txtStrong_ = nullptr;
    ui::CLabelUI *txtNotMatch_ = nullptr;
    ui::CLabelUI *txtNotMatchEnglish_ = nullptr;
    ui::CControlUI *rowNotMatchEnglish_ = nullptr;
    bool keepRowBelow_ = false; // the row below shows even when empty
};

// 1 when the vault was created, 2 after Cancel or a failed creation (after
// message 819), 8 after the close button.
class CCreatePwdWnd : public CPasswordFormWnd {
  public:
    UINT Show(ui::CWindowWnd *owner);
    void Notify(ui::TNotify &msg) override;

  private:
    void SetUp();
    void Confirm();
};

// 1 when the password was changed (the main window is then locked), 2 after
// Cancel, 8 after the close button.
class CChangePwdWnd : public CPasswordFormWnd {
  public:
    explicit CChangePwdWnd(CMainWnd &main) : main_(main) {}
    UINT Show(ui::CWindowWnd *owner);
    void Notify(ui::TNotify &msg) override;

  private:
    void SetUp();
    void Confirm();
    CMainWnd &main_;
    ui::CEditUI *edtOld_ = nullptr;
};

} // namespace vui
