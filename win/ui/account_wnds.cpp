/*
 * Runs the two password windows on one shared form. Each SetUp attaches its skin, calls LookUpForm
 * to fill the shared pointers and then sets texts and first states, so nothing may use those
 * pointers earlier. While the user types, Notify sends changes to the live check, which sets the
 * message, the Confirm button and the strength labels. Confirm then hands the entries to the
 * session functions and closes the window with the result its caller sees.
 */
#include "win/ui/account_wnds.h"

#include "app/session.h"
#include "fs/fs_format.h"
#include "platform/ui/strings.h"
#include "win/app/account_rules.h"
#include "win/ui/main_wnd.h"
#include "win/ui/message_wnd.h"
#include "win/ui/strings/string_ids.h"

using namespace app;
using namespace winapp;

namespace vui {

using namespace ui;

namespace {
// The label of the present strength gets the active colour as its background and the other two get
// the idle one.
constexpr Color kStrengthActive = 0xFFFF8A0C;
constexpr Color kStrengthIdle = 0xFF999999;
constexpr Color kWhite = 0x00FFFFFF;

} // namespace

// The two skins name their password fields differently, so the caller passes those names; the
// other names must be the same in both skins.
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
    // Both entries share one limit, so a password that fits the first field can be repeated in
    // full in the second.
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
    // The text is put in the label first because MeasureText measures what the label holds. At a
    // label width of 120, a text 90 wide stays beside the field, while one 200 wide is taken out
    // again and goes to the row below.
    txtNotMatch_->SetText(text);
    const bool beside =
        text.empty() || txtNotMatch_->MeasureText(0).cx <= txtNotMatch_->GetPos().Width();
    if (!beside)
        txtNotMatch_->SetText("");
    txtNotMatchEnglish_->SetText(beside ? "" : text);
    // At most one of the two labels holds the message. The row below is hidden when unused unless
    // keepRowBelow_ is set, as in the English change window.
    rowNotMatchEnglish_->SetVisible(keepRowBelow_ || !beside);
}

void CPasswordFormWnd::ValidateEntries() {
    // The leading :: picks the free function that judges the entries; the plain name would mean
    // this method, which takes no arguments. A message id of 0 clears the old message.
    EntryCheck check = ::ValidateEntries(edtNew_->GetText(), edtAgain_->GetText());
    ShowValidation(check.message);
    SetPrimaryEnabled(btnOK_, check.confirmEnabled);
    UpdateStrength();
}

void CPasswordFormWnd::UpdateStrength() {
    // Judges the first entry alone, so the strength shows before the confirmation is typed.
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
    SetTexts(paintManager, {{"createPwdTitel", strings::kCreatePwdTitle},
                            {"txtCreatePwd", strings::kCreatePwdHeading},
                            {"txtCreateYourPwd", strings::kCreatePwdNew},
                            {"txtPwdRule", strings::kCreatePwdRule},
                            {"txtConfirmPwd", strings::kCreatePwdAgain},
                            {"txtPwdHint", strings::kCreatePwdHint},
                            {"txtPwdStrength", strings::kCreatePwdStrength},
                            {"txtPwdWeak", strings::kCreatePwdWeak},
                            {"txtPwdNormal", strings::kCreatePwdNormal},
                            {"txtPwdStrong", strings::kCreatePwdStrong},
                            {"btnOK", strings::kCreatePwdConfirm},
                            {"btnCancel", strings::kCreatePwdCancel}});
    SetWindowTitle(GetHWND(), LoadUiString(strings::kCreatePwdTitle));
    txtNotMatch_->SetVisible(true);
    // The label is visible but empty from the start, so ShowValidation only has to change its
    // text.
    txtNotMatch_->SetText("");
    btnOK_->SetTextColor(kWhite);
    btnCancel_->SetTextColor(kWhite);
    // Confirm starts disabled, as both fields are empty and no live check has run yet; the first
    // change of text decides anew.
    SetPrimaryEnabled(btnOK_, false);
    UpdateStrength();
}

UINT CCreatePwdWnd::Show(CWindowWnd *owner) {
    return RunModal(owner, [this] { SetUp(); });
}

void CCreatePwdWnd::Confirm() {
    const std::string &fresh = edtNew_->GetText();
    // Compared once more at the moment of use. A mismatch only warns and leaves the window open
    // with its entries, whereas a failed creation further down closes it.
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
    ShowMessageErrorId(this, strings::kOperationFailed);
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
    SetTexts(paintManager, {{"txtChangePwdTitel", strings::kChangePwdTitle},
                            {"txtChangePwd", strings::kChangePwdHeading},
                            {"txtImportOldPwd", strings::kChangePwdCurrent},
                            {"txtImportNewPwd", strings::kChangePwdNew},
                            {"txtPwdRule", strings::kChangePwdRule},
                            {"txtImportNewAgain", strings::kChangePwdAgain},
                            {"txtPwdHint", strings::kChangePwdHint},
                            {"txtPwdStrength", strings::kChangePwdStrength},
                            {"txtPwdWeak", strings::kChangePwdWeak},
                            {"txtPwdNormal", strings::kChangePwdNormal},
                            {"txtPwdStrong", strings::kChangePwdStrong},
                            {"btnOK", strings::kChangePwdConfirm},
                            {"btnCancel", strings::kChangePwdCancel}});
    SetWindowTitle(GetHWND(), LoadUiString(strings::kChangePwdTitle));
    SetPrimaryEnabled(btnOK_, false);
    btnOK_->SetTextColor(kWhite);
    btnCancel_->SetTextColor(kWhite);
}

UINT CChangePwdWnd::Show(CWindowWnd *owner) {
    return RunModal(owner, [this] { SetUp(); });
}

void CChangePwdWnd::Confirm() {
    // The current password is proved by a login first, so a wrong one gets its own message and the
    // change is not tried. Any result from 0 up counts as success.
    if (SessionLogin(edtOld_->GetText()) < 0) {
        ShowMessageErrorId(this, strings::kChangePwdWrongCurrent);
        return;
    }
    // On failure the window stays open with its entries, so the user can try again or cancel.
    if (SessionChangePassword(edtOld_->GetText(), edtNew_->GetText(), edtHint_->GetText()) < 0) {
        ShowMessageErrorId(this, strings::kChangePwdFailed);
        return;
    }
    ShowMessageSuccessId(this, strings::kChangePwdDone);
    // The main window is locked after the user has dismissed the success message and before this
    // window closes, so the caller gets IDOK with the lock already in place.
    main_.Lock();
    Close(IDOK);
}

void CChangePwdWnd::Notify(TNotify &msg) {
    if (msg.type == notify::kClick && msg.sender == btnOK_) {
        Confirm();
    } else if (msg.type == notify::kClick && msg.sender == btnCancel_) {
        Close(IDCANCEL);
    } else if (msg.type == notify::kTextChanged) {
        // Only the two new entries affect the match. Typing in the current password or the hint
        // redraws the strength and leaves the message and Confirm as they were.
        if (msg.sender == edtNew_ || msg.sender == edtAgain_)
            ValidateEntries();
        else
            UpdateStrength();
    }
    CBaseDuilibWnd::Notify(msg);
}

} // namespace vui
