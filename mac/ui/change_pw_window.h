// The change-password window, a child of the main window: the current
// password, the new one twice and a hint.
#pragma once

#include <functional>

#include "mac/ui/window_controller.h"

namespace macui {

class ChangePasswordWindow : public WindowController {
  public:
    // changed runs once the password was changed (the main page locks).
    ChangePasswordWindow(GtkWindow *parent, std::function<void()> changed);
    void reSetPageLanguage() override;

  private:
    void Changed();
    void Ok();

    std::function<void()> changed_;
    GtkWidget *old_ = nullptr, *new_ = nullptr, *repeat_ = nullptr, *hint_ = nullptr;
    GtkWidget *oldLabel_ = nullptr, *newLabel_ = nullptr, *repeatLabel_ = nullptr,
              *hintLabel_ = nullptr;
    GtkWidget *tip_ = nullptr, *strength_ = nullptr, *ok_ = nullptr, *spinner_ = nullptr;
};

} // namespace macui
