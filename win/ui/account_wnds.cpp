#include "win/ui/account_wnds.h"

#include "app/session.h"
#include "fs/fs_format.h"
#include "platform/ui/strings.h"
#include "win/app/account_rules.h"
#include "win/ui/main_wnd.h"
#include "win/ui/message_wnd.h"

using namespace app;
using namespace winapp;

namespace vui {

using namespace ui;

namespace {
constexpr Color kStrengthActive = 0xFFFF8A0C;
constexpr Color kStrengthIdle = 0xFF999999;
constexpr Color kWhite = 0x00FFFFFF;

} // namespace

void CPasswordFormWnd::LookUpForm(const char *newField, const char *againField) {
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    edtNew_ = Need<CEditUI>(paintManager, newField);
    edtAgain_ = Need<CEditUI>(paintManager, againField);
    edtHint_ = Need<CEditUI>(paintManager, "edtPwdHint");
    Need<CButtonUI>(paintManager, "btnPwdHint");
    btnOK_ = Need<CButtonUI>(paintManager, "btnOK");
    btnCancel_ = Need<CButtonUI>(paintManager, "btnCancel");
    txtWeak_ = Need<CLabelUI>(paintManager, "txtPwdWeak");
    txtNormal_ = Need<CLabelUI>(paintManager, "txtPwdNormal");
    txtStrong_ = Need<CLabelUI>(paintManager, "txtPwdStrong");
    txtNotMatch_ = Need<CLabelUI>(paintManager, "txtPWDNotMatch");
    txtNotMatchEnglish_ = Need<CLabelUI>(paintManager, "txtPWDNotMatchEnglish");
    rowNotMatchEnglish_ = Need<CControlUI>(paintManager, "hLayoutPWDNotMatchEnglish");
    edtNew_->SetMaxChar(FS_PASSWORD_MAX_CHARS);
    edtAgain_->SetMaxChar(FS_PASSWORD_MAX_CHARS);
    edtHint_->SetMaxChar(FS_HINT_MAX_CHARS);
}

void CPasswordFormWnd::ApplyRuleHeight() {
    // The English rule needs two lines.
    Need<CControlUI>(paintManager, "ctPwdRule")->SetFixedHeight(IsChineseUi() ? 16 : 32);
}

void CPasswordFormWnd::ShowValidation(int messageId) {
    // Beside the confirmation field when the text fits there (the short
    // Chinese messages), else on a row of its own below it.
    const std::string text = messageId != 0 ? LoadUiString(messageId) : std::string();
    txtNotMatch_->SetText(text);
    const bool beside =
        text.empty() || txtNotMatch_->MeasureText(0).cx <= txtNotMatch_->GetPos().Width();
    if (!beside)
        txtNotMatch_->SetText("");
    txtNotMatchEnglish_->SetText(beside ? "" : text);
    rowNotMatchEnglish_->SetVisible(keepRowBelow_ || !beside);
}

void CPasswordFormWnd::ValidateEntries() {
    EntryCheck check = ::ValidateEntries(edtNew_->GetText(), edtAgain_->GetText());
    ShowValidation(check.message);
    SetPrimaryEnabled(btnOK_, check.confirmEnabled);
    UpdateStrength();
}

void CPasswordFormWnd::UpdateStrength() {
    Strength s = PasswordStrength(edtNew_->GetText());
    txtWeak_->SetBkColor(s == Strength::Weak ? kStrengthActive : kStrengthIdle);
    txtNormal_->SetBkColor(s == Strength::Normal ? kStrengthActive : kStrengthIdle);
    txtStrong_->SetBkColor(s == Strength::Strong ? kStrengthActive : kStrengthIdle);
}

// ---- create ---------------------------------------------------------------

void CCreatePwdWnd::SetUp() {
    paintManager.AttachDialog(BuildSkin("createPwd.xml"));
    paintManager.AddNotifier(this);
    LookUpForm("edtPwd", "edtConfirmPwd");
    ApplyRuleHeight();
    SetTexts(paintManager, {{"createPwdTitel", 3901},
                            {"txtCreatePwd", 3902},
                            {"txtCreateYourPwd", 3903},
                            {"txtPwdRule", 3904},
                            {"txtConfirmPwd", 3905},
                            {"txtPwdHint", 3906},
                            {"txtPwdStrength", 3907},
                            {"txtPwdWeak", 3908},
                            {"txtPwdNormal", 3909},
                            {"txtPwdStrong", 3910},
                            {"btnOK", 3911},
                            {"btnCancel", 3912}});
    SetWindowTitle(GetHWND(), LoadUiString(3901));
    txtNotMatch_->SetVisible(true);
    txtNotMatch_->SetText("");
    btnOK_->SetTextColor(kWhite);
    btnCancel_->SetTextColor(kWhite);
    SetPrimaryEnabled(btnOK_, false);
    UpdateStrength();
}

UINT CCreatePwdWnd::Show(CWindowWnd *owner) {
    return RunModal(owner, [this] { SetUp(); });
}

void CCreatePwdWnd::Confirm() {
    const std::string &fresh = edtNew_->GetText();
    if (fresh != edtAgain_->GetText()) {
        ShowMessageWarningId(this, kMsgPasswordMismatch);
        return;
    }
    if (SessionCreateVault(fresh, edtHint_->GetText()) == 0) {
        Close(IDOK);
        return;
    }
    // A vault that could not be created (a read-only or full drive) is said
    // so, rather than closing without a word.
    ShowMessageErrorId(this, 819);
    Close(IDCANCEL);
}

void CCreatePwdWnd::Notify(TNotify &msg) {
    if (msg.type == notify::kClick && msg.sender == btnOK_)
        Confirm();
    else if (msg.type == notify::kClick && msg.sender == btnCancel_)
        Close(IDCANCEL);
    else if (msg.type == notify::kTextChanged)
        ValidateEntries();
    CBaseDuilibWnd::Notify(msg);
}

// ---- change ---------------------------------------------------------------

void CChangePwdWnd::SetUp() {
    paintManager.AttachDialog(BuildSkin("changePwd.xml"));
    paintManager.AddNotifier(this);
    LookUpForm("edtNewPwd", "edtNewPwdAgain");
    edtOld_ = Need<CEditUI>(paintManager, "edtOldPwd");
    edtOld_->SetMaxChar(FS_PASSWORD_MAX_CHARS);
    // English keeps the message's row, so the window does not grow as one types.
    keepRowBelow_ = !IsChineseUi();
    rowNotMatchEnglish_->SetVisible(keepRowBelow_);
    ApplyRuleHeight();
    SetTexts(paintManager, {{"txtChangePwdTitel", 4001},
                            {"txtChangePwd", 4002},
                            {"txtImportOldPwd", 4003},
                            {"txtImportNewPwd", 4004},
                            {"txtPwdRule", 4005},
                            {"txtImportNewAgain", 4006},
                            {"txtPwdHint", 4007},
                            {"txtPwdStrength", 4008},
                            {"txtPwdWeak", 4009},
                            {"txtPwdNormal", 4010},
                            {"txtPwdStrong", 4011},
                            {"btnOK", 4012},
                            {"btnCancel", 4013}});
    SetWindowTitle(GetHWND(), LoadUiString(4001));
    SetPrimaryEnabled(btnOK_, false);
    btnOK_->SetTextColor(kWhite);
    btnCancel_->SetTextColor(kWhite);
}

UINT CChangePwdWnd::Show(CWindowWnd *owner) {
    return RunModal(owner, [this] { SetUp(); });
}

void CChangePwdWnd::Confirm() {
    if (SessionLogin(edtOld_->GetText()) < 0) {
        ShowMessageErrorId(this, 4016);
        return;
    }
    if (SessionChangePassword(edtOld_->GetText(), edtNew_->GetText(), edtHint_->GetText()) < 0) {
        ShowMessageErrorId(this, 4014);
        return;
    }
    ShowMessageSuccessId(this, 4015);
    main_.Lock();
    Close(IDOK);
}

void CChangePwdWnd::Notify(TNotify &msg) {
    if (msg.type == notify::kClick && msg.sender == btnOK_) {
        Confirm();
    } else if (msg.type == notify::kClick && msg.sender == btnCancel_) {
        Close(IDCANCEL);
    } else if (msg.type == notify::kTextChanged) {
        if (msg.sender == edtNew_ || msg.sender == edtAgain_)
            ValidateEntries();
        else
            UpdateStrength();
    }
    CBaseDuilibWnd::Notify(msg);
}

} // namespace vui
