/*
 * Ties one toplevel GTK window to its controller, whichever of the two goes first. When the window
 * is destroyed, the handler clears window_ and reports to the application delegate; when the
 * controller is deleted first, that handler is disconnected and the window destroyed without a
 * report.
 */
#include "mac/ui/window_controller.h"

#include "mac/ui/app_context.h"
#include "mac/ui/app_delegate.h"
#include "mac/ui/ui_support.h"

namespace macui {

// The title of the windows that have no title of their own.
constexpr const char *kProgramName = "CorvaneUSBENC";

WindowController::WindowController(const char *identifier, const std::string &titleKey)
    : identifier_(identifier), titleKey_(titleKey) {
    window_ = Named(gtk_window_new(GTK_WINDOW_TOPLEVEL), identifier);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer self) {
                         auto *c = static_cast<WindowController *>(self);
                         // Cleared before WindowGone, so a controller deleted during that call
                         // finds no window to destroy a second time.
                         c->window_ = nullptr;
                         if (AppDelegate *app = AppContext::Get().Delegate())
                             app->WindowGone(c);
                     }),
                     this);
}

WindowController::~WindowController() {
    if (window_) {
        GtkWidget *w = window_;
        window_ = nullptr;
        // Matches by data: handlers on this window that were given this pointer must not run on a
        // half-destroyed controller.
        g_signal_handlers_disconnect_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        gtk_widget_destroy(w);
    }
}

void WindowController::Show() {
    reSetPageLanguage();
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
}

void WindowController::Close() {
    if (window_)
        gtk_widget_destroy(window_);
}

void WindowController::reSetPageLanguage() {
    if (window_)
        gtk_window_set_title(GTK_WINDOW(window_),
                             titleKey_.empty() ? kProgramName : T(titleKey_).c_str());
}

} // namespace macui
