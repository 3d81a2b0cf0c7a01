#include "mac/ui/format_dialog.h"

#include <memory>

#include "mac/core/disk_file_manager.h"
#include "mac/core/format_progress.h"
#include "mac/ui/app_context.h"
#include "mac/ui/app_delegate.h"
#include "mac/ui/ui_support.h"

namespace macui {

namespace {

// A main-loop timeout for the bar's model.
void MainLoopTimer(int intervalMs, std::function<bool()> tick) {
    auto *held = new std::function<bool()>(std::move(tick));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(intervalMs),
        [](gpointer data) -> gboolean {
            return (*static_cast<std::function<bool()> *>(data))() ? G_SOURCE_CONTINUE
                                                                   : G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<bool()> *>(data); });
}

void Format(GtkWindow *parent) {
    mac::XXDiskFileManager::shareDiskFileManager().formatDisk([parent](bool formatted) {
        ShowReminder(parent, formatted ? Reminder::Success : Reminder::Error,
                     T(formatted ? "String_165" : "String_166"),
                     [] { AppContext::Get().Delegate()->Terminate(); });
    });
}

void ShowBar(GtkWindow *parent) {
    GtkWidget *d = Named(gtk_window_new(GTK_WINDOW_TOPLEVEL), "formatProgressView");
    gtk_window_set_transient_for(GTK_WINDOW(d), parent);
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    gtk_window_set_deletable(GTK_WINDOW(d), FALSE);
    gtk_window_set_title(GTK_WINDOW(d), T("String_164").c_str());
    gtk_window_set_default_size(GTK_WINDOW(d), 360, -1);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 16);
    GtkWidget *title = LeftLabel("formatProgressTitle");
    gtk_label_set_text(GTK_LABEL(title), T("String_164").c_str());
    GtkWidget *subtitle =
        LeftLabel("formatProgressSubtitle"); // empty, as the bar stands for no work
    GtkWidget *bar = Named(gtk_progress_bar_new(), "formatProgressBar");
    for (GtkWidget *w : {title, subtitle, bar})
        gtk_box_pack_start(GTK_BOX(box), w, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(d), box);
    gtk_widget_show_all(d);

    // The timer holds the model until its last tick.
    auto model = std::make_shared<mac::FormatProgressModel>();
    model->start(
        [model](int intervalMs, std::function<bool()> tick) {
            MainLoopTimer(intervalMs, [model, tick] { return tick(); });
        },
        [bar](double fraction) { gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), fraction); },
        [d, parent] {
            gtk_widget_destroy(d);
            Format(parent);
        });
}

} // namespace

void formatVault(GtkWindow *parent) {
    AskQuestion(parent, "", T("String_163"), T("String_174"), T("String_175"), [parent](bool ok) {
        if (ok)
            ShowBar(parent);
    });
}

} // namespace macui
