// The base of every window controller: one GTK window, named with the
// controller's identifier, relabelled in the active language on request,
// and told to the application object when it goes away (the program ends
// with its last window).
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace macui {

class WindowController {
  public:
    WindowController(const char *identifier, const std::string &titleKey);
    virtual ~WindowController();
    WindowController(const WindowController &) = delete;
    WindowController &operator=(const WindowController &) = delete;

    GtkWindow *Window() const { return GTK_WINDOW(window_); }
    void Show();
    // Closes the window; the application object drops the controller.
    void Close();
    // Sets every text of the window from its keys.
    virtual void reSetPageLanguage();
    bool Open() const { return window_ != nullptr; }

  protected:
    GtkWidget *window_ = nullptr;

  private:
    std::string identifier_, titleKey_;
};

} // namespace macui
