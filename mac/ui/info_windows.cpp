#include "mac/ui/info_windows.h"

#include <string>

#include "mac/ui/app_context.h"
#include "mac/ui/app_delegate.h"
#include "mac/ui/ui_support.h"
#include "platform/os/launch.h"

namespace macui {

const char *const kProgramVersion = "1.0.0";

namespace {

// The maker's web site, opened by the about window's button.
constexpr const char *kWebSite = "https://www.corvane.example/";

GtkWidget *Column(GtkWidget *window) {
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_container_set_border_width(GTK_CONTAINER(box), 18);
    gtk_container_add(GTK_CONTAINER(window), box);
    return box;
}

} // namespace

AboutWindow::AboutWindow() : WindowController("aboutUs", "String_33") {
    GtkWidget *box = Column(window_);
    version_ = Named(gtk_label_new(""), "versionLabel");
    protocal_ = Named(gtk_button_new_with_label(""), "protocalBtn");
    webSite_ = Named(gtk_button_new_with_label(""), "webSiteBtn");
    for (GtkWidget *w : {version_, protocal_, webSite_})
        gtk_box_pack_start(GTK_BOX(box), w, FALSE, FALSE, 0);
    g_signal_connect(protocal_, "clicked", G_CALLBACK(+[](GtkButton *, gpointer) {
                         AppContext::Get().Delegate()->OpenProtocal();
                     }),
                     nullptr);
    g_signal_connect(webSite_, "clicked", G_CALLBACK(+[](GtkButton *, gpointer) {
                         std::string error;
                         os::launch_address(kWebSite, &error);
                     }),
                     nullptr);
}

void AboutWindow::reSetPageLanguage() {
    WindowController::reSetPageLanguage();
    gtk_label_set_text(GTK_LABEL(version_), (std::string("v") + kProgramVersion).c_str());
    gtk_button_set_label(GTK_BUTTON(protocal_), T("String_169").c_str());
    gtk_button_set_label(GTK_BUTTON(webSite_), T("WebSite").c_str());
}

ProtocalWindow::ProtocalWindow() : WindowController("protocalWindow", "String_169") {
    text_ = Named(gtk_text_view_new(), "agreementText");
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text_), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text_), GTK_WRAP_WORD_CHAR);
    GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_size_request(scroll, 520, 360);
    gtk_container_add(GTK_CONTAINER(scroll), text_);
    gtk_container_add(GTK_CONTAINER(window_), scroll);
}

void ProtocalWindow::reSetPageLanguage() {
    WindowController::reSetPageLanguage();
    std::string text = T("String_127");
    for (size_t at; (at = text.find("|_|")) != std::string::npos;)
        text.replace(at, 3, "\n\n");
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_)), text.c_str(), -1);
}

CheckVersionWindow::CheckVersionWindow() : WindowController("checkVersion", "String_32") {
    GtkWidget *box = Column(window_);
    gtk_box_pack_start(
        GTK_BOX(box),
        gtk_image_new_from_icon_name("software-update-available", GTK_ICON_SIZE_DIALOG), FALSE,
        FALSE, 0);
    text_ = Named(gtk_label_new(""), "versionText");
    gtk_box_pack_start(GTK_BOX(box), text_, FALSE, FALSE, 0);
}

void CheckVersionWindow::reSetPageLanguage() {
    WindowController::reSetPageLanguage();
    gtk_label_set_text(GTK_LABEL(text_), (T("String_145") + "\nv" + kProgramVersion).c_str());
}

void ShowTimeoutSetting(GtkWindow *parent) {
    GtkWidget *d = gtk_dialog_new_with_buttons(
        T("String_30").c_str(), parent,
        GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), nullptr, nullptr);
    Named(d, "XXTimeoutSettingView");
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("Cancel").c_str(), GTK_RESPONSE_CANCEL),
          "timeoutCancelBtn");
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("String_1").c_str(), GTK_RESPONSE_OK),
          "timeoutOkBtn");
    GtkWidget *area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    // Two rows of a value with its up and down buttons; nothing is stored.
    const char *rows[][3] = {{"timeoutValue", "timeoutUp", "timeoutDown"},
                             {"secondTimeoutValue", "secondTimeoutUp", "secondTimeoutDown"}};
    for (auto &row : rows) {
        GtkWidget *line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        gtk_box_pack_start(GTK_BOX(line), Named(gtk_label_new("10"), row[0]), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(line), Named(gtk_button_new_with_label("▲"), row[1]), FALSE,
                           FALSE, 0);
        gtk_box_pack_start(GTK_BOX(line), Named(gtk_button_new_with_label("▼"), row[2]), FALSE,
                           FALSE, 0);
        gtk_box_pack_start(GTK_BOX(area), line, FALSE, FALSE, 4);
    }
    g_signal_connect(d, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show_all(d);
}

} // namespace macui
