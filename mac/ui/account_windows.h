// The windows before the first login: the start-up window that finds the
// drive, the agreement, and the account window that makes the password.
#pragma once

#include "mac/ui/window_controller.h"

namespace macui {

// Finds the program's drive and opens its vault; then the login page (a
// vault), the agreement (none yet), or a message.
class HelloWindow : public WindowController {
  public:
    HelloWindow();
    void Start();
    void reSetPageLanguage() override;

  private:
    GtkWidget *text_ = nullptr;
    GtkWidget *spinner_ = nullptr;
};

class AgreementWindow : public WindowController {
  public:
    AgreementWindow();
    void reSetPageLanguage() override;

  private:
    GtkWidget *text_ = nullptr, *accept_ = nullptr, *next_ = nullptr;
};

// Password, repetition and hint; OK only with a valid password repeated.
class RegistWindow : public WindowController {
  public:
    RegistWindow();
    void reSetPageLanguage() override;

  private:
    void Changed();
    void PasswordLeft();
    void Ok();

    GtkWidget *password_ = nullptr, *repeat_ = nullptr, *hint_ = nullptr;
    GtkWidget *tip_ = nullptr, *strength_ = nullptr, *ok_ = nullptr, *spinner_ = nullptr;
    GtkWidget *passwordLabel_ = nullptr, *repeatLabel_ = nullptr, *hintLabel_ = nullptr;
};

// The rule tip of a password (String_46, 47, 48; "" when it passes) and
// the strength label's text.
std::string PasswordRuleTip(const std::string &password);
std::string StrengthText(const std::string &password);

} // namespace macui
