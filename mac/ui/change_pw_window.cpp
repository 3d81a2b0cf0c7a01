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

ChangePasswordWindow::ChangePasswordWindow(GtkWindow *parent, std::function<void()> changed)
    : WindowController("XXChangePWWindowController", "String_26"), changed_(std::move(changed)) {
    gtk_window_set_transient_for(Window(), parent);
    gtk_window_set_modal(Window(), TRUE);
    oldLabel_ = LeftLabel("oldPasswordLabel");
    newLabel_ = LeftLabel("newPasswordLabel");
    repeatLabel_ = LeftLabel("repeatLabel");
    hintLabel_ = LeftLabel("hintLabel");
    old_ = PasswordField("oldPasswordField");
    new_ = PasswordField("newPasswordField");
    repeat_ = PasswordField("repeatField");
    hint_ = ShortField("hintField");
    tip_ = LeftLabel("ruleTip");
    strength_ = LeftLabel("strengthLabel");
    ok_ = Named(gtk_button_new_with_label(""), "changeOkBtn");
    spinner_ = Named(gtk_spinner_new(), "activityIndicator");
    gtk_widget_set_sensitive(ok_, FALSE);
    GtkWidget *grid = PasswordFormGrid(
        {{oldLabel_, old_}, {newLabel_, new_}, {repeatLabel_, repeat_}, {hintLabel_, hint_}}, tip_,
        strength_, spinner_, ok_);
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
    const std::string o = EntryText(old_), n = EntryText(new_), r = EntryText(repeat_);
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
    const std::string o = EntryText(old_), n = EntryText(new_), hint = EntryText(hint_);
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
