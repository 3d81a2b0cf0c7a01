// The information windows: about (version, agreement, web site), the
// agreement's text, the update window (it shows the running version and
// fetches nothing), and the time-out dialog (its buttons change nothing).
#pragma once

#include "mac/ui/window_controller.h"

namespace macui {

class AboutWindow : public WindowController {
  public:
    AboutWindow();
    void reSetPageLanguage() override;

  private:
    GtkWidget *version_ = nullptr, *protocal_ = nullptr, *webSite_ = nullptr;
};

class ProtocalWindow : public WindowController {
  public:
    ProtocalWindow();
    void reSetPageLanguage() override;

  private:
    GtkWidget *text_ = nullptr;
};

class CheckVersionWindow : public WindowController {
  public:
    CheckVersionWindow();
    void reSetPageLanguage() override;

  private:
    GtkWidget *text_ = nullptr;
};

// The time-out dialog over parent.
void ShowTimeoutSetting(GtkWindow *parent);

// The program's version, as the about and update windows show it.
extern const char *const kProgramVersion;

} // namespace macui
