// The login page of the main window: the password field behind its
// placeholder, the language choice, the forgotten-password hint and the
// login itself. The main window owns the page (one tab of its skin) and
// hears of a login and of a change of language.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/base_wnd.h"
#include "platform/ui/combo.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "win/ui/lookup.h"

namespace vui {

class CLoginPage {
  public:
    struct Events {
        std::function<void()> loggedIn;
        std::function<void()> languageChanged; // the thread's language is the new one
    };
    // Looks up the page's controls in pm (the main window's skin).
    CLoginPage(ui::CBaseDuilibWnd &window, ui::CPaintManager &pm, Events events);

    // Shown for a vault that exists: the vault's language (or the
    // computer's) chosen, the password field empty behind its placeholder.
    void Enter();
    // Locked: the password typed is forgotten.
    void Reset();
    // The login button or Enter.
    void Login();
    void ApplyTexts();
    // The page's notifications; false for any other.
    bool Notify(ui::TNotify &msg);

  private:
    void ShowHint();
    void OnLanguageChosen();
    void OnPlaceholderFocus(ui::TNotify &msg);
    void ShowPlaceholder();

    ui::CBaseDuilibWnd &window_;
    ui::CPaintManager &pm_;
    Events events_;
    std::vector<ui::NotifyRoute> routes_;
    ui::CComboUI *cbLanguage_;
    ui::CEditUI *edtPwd_;
    ui::CEditUI *edtPwdHint_;
    ui::CButtonUI *btnLogin_;
    ui::CButtonUI *btnForgetPwd_;
    ui::CLabelUI *txtCopyRight_;
};

} // namespace vui
