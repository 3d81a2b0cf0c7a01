#include "mac/ui/change_pw_window.h"

#include "fs/fs_format.h"
#include "mac/core/disk_file_manager.h"
#include "mac/core/xx_tool.h"
#include "mac/ui/account_windows.h"
#include "mac/ui/ui_support.h"

namespace macui {

using mac::XXDiskFileManager;
using mac::XXDiskResultObjct;
using mac::XXTool;

namespace {

std::string Text(GtkWidget *entry) {
    return gtk_entry_get_text(GTK_ENTRY(entry));
}

GtkWidget *Label(const char *name) {
    GtkWidget *l = Named(gtk_label_new(""), name);
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    return l;
}

} // namespace

ChangePasswordWindow::ChangePasswordWindow(GtkWindow *parent, std::function<void()> changed)
    : WindowController("XXChangePWWindowController", "String_26"), changed_(std::move(changed)) {
    gtk_window_set_transient_for(Window(), parent);
    gtk_window_set_modal(Window(), TRUE);
    GtkWidget *grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 16);
    oldLabel_ = Label("oldPasswordLabel");
    newLabel_ = Label("newPasswordLabel");
    repeatLabel_ = Label("repeatLabel");
    hintLabel_ = Label("hintLabel");
    old_ = PasswordField("oldPasswordField");
    new_ = PasswordField("newPasswordField");
    repeat_ = PasswordField("repeatField");
    hint_ = ShortField("hintField");
    tip_ = Label("ruleTip");
    strength_ = Label("strengthLabel");
    ok_ = Named(gtk_button_new_with_label(""), "changeOkBtn");
    spinner_ = Named(gtk_spinner_new(), "activityIndicator");
    gtk_widget_set_sensitive(ok_, FALSE);
    GtkWidget *rows[][2] = {
        {oldLabel_, old_}, {newLabel_, new_}, {repeatLabel_, repeat_}, {hintLabel_, hint_}};
    for (int i = 0; i < 4; ++i) {
        gtk_grid_attach(GTK_GRID(grid), rows[i][0], 0, i, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), rows[i][1], 1, i, 1, 1);
    }
    gtk_grid_attach(GTK_GRID(grid), tip_, 1, 4, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), strength_, 1, 5, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), spinner_, 0, 6, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), ok_, 1, 6, 1, 1);
    gtk_container_add(GTK_CONTAINER(window_), grid);
    auto changedCb =
        +[](GtkEditable *, gpointer self) { static_cast<ChangePasswordWindow *>(self)->Changed(); };
    for (GtkWidget *w : {old_, new_, repeat_})
        g_signal_connect(w, "changed", G_CALLBACK(changedCb), this);
    g_signal_connect(ok_, "clicked", G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<ChangePasswordWindow *>(self)->Ok();
                     }),
                     this);
}

void ChangePasswordWindow::reSetPageLanguage() {
    WindowController::reSetPageLanguage();
    gtk_label_set_text(GTK_LABEL(oldLabel_), T("OldPasswordLabel").c_str());
    gtk_label_set_text(GTK_LABEL(newLabel_), T("NewPasswordLabel").c_str());
    gtk_label_set_text(GTK_LABEL(repeatLabel_), T("RepeatPasswordLabel").c_str());
    gtk_label_set_text(GTK_LABEL(hintLabel_), T("HintLabel").c_str());
    gtk_button_set_label(GTK_BUTTON(ok_), T("String_1").c_str());
}

// The rule tip of a new password follows what is typed.
void ChangePasswordWindow::Changed() {
    const std::string o = Text(old_), n = Text(new_), r = Text(repeat_);
    gtk_widget_set_sensitive(ok_, XXTool::judgePasswordIsEffective(n) == 0 && !o.empty() && n == r);
    std::string tip;
    if (!n.empty() && !r.empty() && n != r)
        tip = T("String_49");
    else if (!n.empty())
        tip = PasswordRuleTip(n);
    gtk_label_set_text(GTK_LABEL(tip_), tip.c_str());
    gtk_label_set_text(GTK_LABEL(strength_),
                       !n.empty() && PasswordRuleTip(n).empty() ? StrengthText(n).c_str() : "");
}

void ChangePasswordWindow::Ok() {
    const std::string o = Text(old_), n = Text(new_), hint = Text(hint_);
    if (!fs_hint_length_ok(hint)) {
        ShowReminder(Window(), Reminder::Error, T("String_170"));
        return;
    }
    gtk_widget_set_sensitive(ok_, FALSE);
    gtk_spinner_start(GTK_SPINNER(spinner_));
    After(1000, [this, o, n, hint] {
        XXDiskFileManager::shareDiskFileManager().changePasswordWithOld(
            o, n, hint, [this](const XXDiskResultObjct &r) {
                if (!Open())
                    return;
                gtk_spinner_stop(GTK_SPINNER(spinner_));
                if (!r.isSuccess()) {
                    Changed();
                    ShowReminder(Window(), Reminder::Error, r.errorTips());
                    return;
                }
                ShowReminder(Window(), Reminder::Success, T("String_45"), [this] {
                    std::function<void()> changed = changed_;
                    Close();
                    if (changed)
                        changed();
                });
            });
    });
}

} // namespace macui
