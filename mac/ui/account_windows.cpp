/*
 * Takes the user from the program's start to an open vault or a new account. HelloWindow waits,
 * looks for the drive and has the manager open its vault; the answer leads to the main window or
 * to AgreementWindow, and from there to RegistWindow. RegistWindow checks its fields as they
 * change and has the manager create the account. Each step opens the next window through
 * AppDelegate before it closes itself. The manager answers later, through callbacks, so these test
 * Open() before they touch a widget.
 */
#include "mac/ui/account_windows.h"

#include "fs/fs_format.h"
#include "mac/core/disk_file_manager.h"
#include "mac/core/xx_tool.h"
#include "mac/ui/app_context.h"
#include "mac/ui/app_delegate.h"
#include "mac/ui/drive_search.h"
#include "mac/ui/ui_support.h"

namespace macui {

using mac::XXDiskFileManager;
using mac::XXDiskResultObjct;
using mac::XXTool;

// kPasswordValid has no case and falls through to the empty string. PasswordLeft relies on that:
// an empty tip means the password passed.
std::string PasswordRuleTip(const std::string &password) {
    switch (XXTool::judgePasswordIsEffective(password)) {
    case mac::kPasswordTooShort:
        return T("String_46");
    case mac::kPasswordTooLong:
        return T("String_47");
    case mac::kPasswordBadCharacter:
        return T("String_48");
    }
    return {};
}

// kLevelInvalid has no case, so a password without a level clears the label.
std::string StrengthText(const std::string &password) {
    switch (XXTool::levelWithEffectivePasswork(password)) {
    case mac::kLevelWeak:
        return T("PasswordWeak");
    case mac::kLevelMiddle:
        return T("PasswordMiddle");
    case mac::kLevelStrong:
        return T("PasswordStrong");
    }
    return {};
}

// ---- the start-up window ------------------------------------------------

HelloWindow::HelloWindow() : WindowController("XXHelloWindowController", "") {
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(box), 24);
    spinner_ = Named(gtk_spinner_new(), "activityIndicator");
    text_ = LeftLabel("helloText");
    gtk_box_pack_start(GTK_BOX(box), spinner_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), text_, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_window_set_default_size(Window(), 360, 160);
}

void HelloWindow::reSetPageLanguage() {
    WindowController::reSetPageLanguage();
    gtk_label_set_text(GTK_LABEL(text_), T("FindingDrive").c_str());
}

// Two steps: the search after the wait, then the manager's answer about the vault. A drive that is
// not found ends here with one of two messages, String_4 for NoDrive and String_34 for the other
// failures, and the reminder's callback closes the window.
void HelloWindow::Start() {
    gtk_spinner_start(GTK_SPINNER(spinner_));
    // The drives present at the start have been reported by then.
    After(1000, [this] {
        OwnDrive found = FindOwnDrive();
        if (found.outcome != mac::OwnDriveOutcome::Found) {
            gtk_spinner_stop(GTK_SPINNER(spinner_));
            ShowReminder(
                Window(), Reminder::Info,
                T(found.outcome == mac::OwnDriveOutcome::NoDrive ? "String_4" : "String_34"),
                [this] { Close(); });
            return;
        }
        XXDiskFileManager::shareDiskFileManager().startManagerWithDiskPath(
            found.volumePath, [this](const XXDiskResultObjct &r) {
                // The answer may come after the user has closed this window; then no message is
                // shown and no further window opens.
                if (!Open())
                    return;
                gtk_spinner_stop(GTK_SPINNER(spinner_));
                if (!r.isSuccess()) {
                    ShowReminder(Window(), Reminder::Error, r.errorTips(), [this] { Close(); });
                    return;
                }
                AppDelegate *app = AppContext::Get().Delegate();
                // Success has two meanings: with a vault on the drive the main window opens,
                // without one the user must first accept the agreement and make a password.
                if (r.successCode() == mac::kOpenVaultExists)
                    app->OpenMain();
                else
                    app->OpenAgreement();
                // AppDelegate ends the program when it finds no window open, so the next window
                // has to be open by the time this one's end is looked at.
                Close();
            });
    });
}

// ---- the agreement -------------------------------------------------------

AgreementWindow::AgreementWindow() : WindowController("XXAgreeProtocalWindow", "String_169") {
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 16);
    text_ = Named(gtk_text_view_new(), "agreementText");
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text_), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text_), GTK_WRAP_WORD_CHAR);
    GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_size_request(scroll, 520, 320);
    gtk_container_add(GTK_CONTAINER(scroll), text_);
    accept_ = Named(gtk_check_button_new_with_label(""), "acceptBox");
    next_ = Named(gtk_button_new_with_label(""), "nextBtn");
    // Matches the box, which starts unticked. From then on the toggled handler copies the box's
    // state to the button, so unticking turns it off again.
    gtk_widget_set_sensitive(next_, FALSE);
    g_signal_connect(accept_, "toggled", G_CALLBACK(+[](GtkToggleButton *b, gpointer self) {
                         gtk_widget_set_sensitive(static_cast<AgreementWindow *>(self)->next_,
                                                  gtk_toggle_button_get_active(b));
                     }),
                     this);
    g_signal_connect(next_, "clicked", G_CALLBACK(+[](GtkButton *, gpointer self) {
                         auto *w = static_cast<AgreementWindow *>(self);
                         AppContext::Get().Delegate()->OpenRegist();
                         w->Close();
                     }),
                     this);
    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(row), accept_, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(row), next_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), scroll, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
}

// The widgets are made with empty labels and get their texts here, so a change of language can run
// this again on an open window. The tick in the box is not touched.
void AgreementWindow::reSetPageLanguage() {
    WindowController::reSetPageLanguage();
    std::string text = AgreementText();
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_)), text.c_str(), -1);
    gtk_button_set_label(GTK_BUTTON(accept_), T("String_116").c_str());
    gtk_button_set_label(GTK_BUTTON(next_), T("String_161").c_str());
}

// ---- the account window ----------------------------------------------------

RegistWindow::RegistWindow() : WindowController("XXRegistWindowController", "RegistTitle") {
    passwordLabel_ = LeftLabel("passwordLabel");
    repeatLabel_ = LeftLabel("repeatLabel");
    hintLabel_ = LeftLabel("hintLabel");
    password_ = PasswordField("passwordField");
    repeat_ = PasswordField("repeatField");
    hint_ = ShortField("hintField");
    tip_ = LeftLabel("ruleTip");
    strength_ = LeftLabel("strengthLabel");
    ok_ = Named(gtk_button_new_with_label(""), "registOkBtn");
    spinner_ = Named(gtk_spinner_new(), "activityIndicator");
    gtk_widget_set_sensitive(ok_, FALSE);
    GtkWidget *grid = PasswordFormGrid(
        {{passwordLabel_, password_}, {repeatLabel_, repeat_}, {hintLabel_, hint_}}, tip_,
        strength_, spinner_, ok_);
    gtk_container_add(GTK_CONTAINER(window_), grid);

    // Both fields share one handler, because the result depends on the pair: an edit in either can
    // make or break the match.
    auto changed =
        +[](GtkEditable *, gpointer self) { static_cast<RegistWindow *>(self)->Changed(); };
    g_signal_connect(password_, "changed", G_CALLBACK(changed), this);
    g_signal_connect(repeat_, "changed", G_CALLBACK(changed), this);
    g_signal_connect(password_, "focus-out-event",
                     G_CALLBACK(+[](GtkWidget *, GdkEvent *, gpointer self) -> gboolean {
                         static_cast<RegistWindow *>(self)->PasswordLeft();
                         // FALSE lets GTK go on with its own focus handling of the entry.
                         return FALSE;
                     }),
                     this);
    g_signal_connect(ok_, "clicked", G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<RegistWindow *>(self)->Ok();
                     }),
                     this);
}

void RegistWindow::reSetPageLanguage() {
    WindowController::reSetPageLanguage();
    gtk_label_set_text(GTK_LABEL(passwordLabel_), T("PasswordLabel").c_str());
    gtk_label_set_text(GTK_LABEL(repeatLabel_), T("RepeatPasswordLabel").c_str());
    gtk_label_set_text(GTK_LABEL(hintLabel_), T("HintLabel").c_str());
    gtk_button_set_label(GTK_BUTTON(ok_), T("String_1").c_str());
}

// OK needs a password that passes the rule and an equal repetition. The tip has three cases: two
// filled fields that differ show String_49, equal fields show the rule's tip, and with just one
// field filled the tip stays as it was. With "abc123" typed and "abc" repeated the tip is
// String_49; once the repetition is "abc123" too, the rule's tip replaces it, which is empty for a
// password that passes.
void RegistWindow::Changed() {
    const std::string p = EntryText(password_), r = EntryText(repeat_);
    gtk_widget_set_sensitive(ok_, XXTool::judgePasswordIsEffective(p) == 0 && p == r);
    if (!p.empty() && !r.empty() && p != r)
        gtk_label_set_text(GTK_LABEL(tip_), T("String_49").c_str());
    else if (p == r)
        gtk_label_set_text(GTK_LABEL(tip_), PasswordRuleTip(p).c_str());
}

// Runs when the password field loses the focus, so the rule is reported before anything is
// repeated. An empty field leaves both labels alone. A strength is shown only for a password that
// passes the rule; otherwise that label is cleared.
void RegistWindow::PasswordLeft() {
    const std::string p = EntryText(password_);
    if (p.empty())
        return;
    std::string tip = PasswordRuleTip(p);
    gtk_label_set_text(GTK_LABEL(tip_), tip.c_str());
    // The temporary string from StrengthText lives until this call returns, and GTK copies the
    // text.
    gtk_label_set_text(GTK_LABEL(strength_), tip.empty() ? StrengthText(p).c_str() : "");
}

// Checks only the hint, since Changed leaves the button clickable only for a valid password that
// is repeated.
void RegistWindow::Ok() {
    const std::string password = EntryText(password_), hint = EntryText(hint_);
    if (!fs_hint_length_ok(hint)) {
        ShowReminder(Window(), Reminder::Error, T("String_170"));
        return;
    }
    gtk_widget_set_sensitive(ok_, FALSE);
    gtk_spinner_start(GTK_SPINNER(spinner_));
    // The password and hint are captured by value, so typing during the wait does not alter the
    // account that is made.
    After(1000, [this, password, hint] {
        XXDiskFileManager::shareDiskFileManager().createAccountWithPassword(
            password, hint, [this](const XXDiskResultObjct &r) {
                if (!Open())
                    return;
                gtk_spinner_stop(GTK_SPINNER(spinner_));
                if (!r.isSuccess()) {
                    // Judges the fields afresh instead of just enabling OK, because they may have
                    // been edited meanwhile. If they still match, the user can try again.
                    Changed();
                    ShowReminder(Window(), Reminder::Error, r.errorTips());
                    return;
                }
                AppContext::Get().Delegate()->OpenMain();
                Close();
            });
    });
}

} // namespace macui
