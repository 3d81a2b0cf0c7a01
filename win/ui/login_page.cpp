#include "win/ui/login_page.h"

#include <cerrno>

#include "app/session.h"
#include "fs/fs_format.h"
#include "platform/ui/list.h"
#include "platform/ui/strings.h"
#include "win/app/settings.h"
#include "win/ui/message_wnd.h"
#include "win/ui/strings/string_ids.h"

using namespace app;
using namespace winapp;

namespace vui {

using namespace ui;

CLoginPage::CLoginPage(CBaseDuilibWnd &window, CPaintManager &pm, Events events)
    : window_(window), pm_(pm), events_(std::move(events)),
      cbLanguage_(Need<CComboUI>(pm, "cbLanguage")), edtPwd_(Need<CEditUI>(pm, "edtPwd")),
      edtPwdHint_(Need<CEditUI>(pm, "edtPwdHint")), btnLogin_(Need<CButtonUI>(pm, "btnLogin")),
      btnForgetPwd_(Need<CButtonUI>(pm, "btnForgetPwd")),
      txtCopyRight_(Need<CLabelUI>(pm, "txtCopyRight")) {
    routes_ = {
        {notify::kItemSelect, "cbLanguage", [this](TNotify &) { OnLanguageChosen(); }},
        {notify::kClick, "btnLogin", [this](TNotify &) { Login(); }},
        {notify::kClick, "btnForgetPwd", [this](TNotify &) { ShowHint(); }},
        {notify::kSetFocus, "edtPwdHint", [this](TNotify &m) { OnPlaceholderFocus(m); }},
        {notify::kKillFocus, "edtPwd", [this](TNotify &m) { OnPlaceholderFocus(m); }},
    };
    edtPwd_->SetVisible(false);
    edtPwd_->SetMaxChar(FS_PASSWORD_MAX_CHARS);
    for (int id : {strings::kLanguageEnglish, strings::kLanguageChinese}) {
        auto *item = new CListLabelElementUI;
        item->ApplyAttributeList("align=\"center\" ");
        item->SetText(LoadUiString(id));
        cbLanguage_->Add(item);
    }
    btnLogin_->SetEnabled(true);
}

void CLoginPage::Enter() {
    EnsureBackNumber(VaultSettings());
    int language = StartupLanguage(VaultSettings(), GetThreadUILanguage());
    // Selecting the entry runs the language handler, which applies the texts.
    cbLanguage_->SelectItem(language == kLanguageChinese ? 1 : 0, false);
    SetThreadUILanguage(static_cast<LANGID>(language));
    events_.languageChanged();
    ShowPlaceholder();
}

void CLoginPage::Reset() {
    ShowPlaceholder();
    edtPwd_->SetText("");
}

void CLoginPage::ShowPlaceholder() {
    edtPwdHint_->SetVisible(true);
    edtPwd_->SetVisible(false);
}

bool CLoginPage::Notify(TNotify &msg) {
    return RouteNotify(routes_, msg);
}

void CLoginPage::Login() {
    std::string password = edtPwd_->GetText();
    if (SessionLogin(password) < 0) {
        // Another program changes the vault just now: not the password's fault.
        if (errno == EWOULDBLOCK)
            ShowMessageErrorId(&window_, strings::kVaultInUseAtLogin);
        // A root index that is damaged is not the user's typing mistake.
        else if (SessionRootDamaged(password))
            ShowMessageErrorId(&window_, strings::kVaultDamaged);
        else
            ShowMessageError(
                &window_, LoadUiString(strings::kProductName),
                FormatUiString(strings::kLoginFailed, LoadUiString(strings::kPasswordIncorrect)),
                LoadUiString(strings::kConfirm));
        return;
    }
    edtPwd_->SetText("");
    events_.loggedIn();
}

void CLoginPage::ShowHint() {
    std::string hint = SessionGetHint();
    if (hint.empty())
        hint = LoadUiString(strings::kNoPasswordHint);
    ShowMessageSuccess(&window_, LoadUiString(strings::kProductName), hint,
                       LoadUiString(strings::kConfirm));
}

void CLoginPage::OnLanguageChosen() {
    int chosen = ChooseLanguage(VaultSettings(), cbLanguage_->GetCurSel(), GetThreadUILanguage());
    if (chosen == GetThreadUILanguage())
        return;
    SetThreadUILanguage(static_cast<LANGID>(chosen));
    events_.languageChanged();
}

// The placeholder is a field of its own: focusing it shows the password
// field, and an empty password field leaving the focus shows it again.
void CLoginPage::OnPlaceholderFocus(TNotify &msg) {
    if (msg.type == notify::kSetFocus && msg.sender == edtPwdHint_) {
        edtPwd_->SetTextColor(0xFF666666);
        edtPwd_->SetVisible(true);
        pm_.SetFocus(edtPwd_);
        edtPwdHint_->SetVisible(false);
    } else if (msg.type == notify::kKillFocus && msg.sender == edtPwd_ &&
               edtPwd_->GetText().empty()) {
        ShowPlaceholder();
    }
}

void CLoginPage::ApplyTexts() {
    btnLogin_->SetText(LoadUiString(strings::kLoginButton));
    btnForgetPwd_->SetText(LoadUiString(strings::kForgotPassword));
    txtCopyRight_->SetText(LoadUiString(strings::kCopyright));
    edtPwd_->SetToolTip(LoadUiString(strings::kPasswordTip));
    edtPwdHint_->SetText(LoadUiString(strings::kPasswordPlaceholder));
}

} // namespace vui
