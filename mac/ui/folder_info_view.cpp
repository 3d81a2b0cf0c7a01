#include "mac/ui/folder_info_view.h"

#include "mac/core/disk_file_manager.h"
#include "mac/core/xx_tool.h"
#include "mac/ui/ui_support.h"
#include "platform/os/file_names.h"

namespace macui {

void ShowFolderAttributes(GtkWindow *parent, const std::string &name, const std::string &path) {
    GtkWidget *d = Named(gtk_dialog_new(), "XXFolderDetailInfoView");
    gtk_window_set_transient_for(GTK_WINDOW(d), parent);
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
    gtk_window_set_title(GTK_WINDOW(d), T("String_128").c_str());
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    struct Line {
        const char *id, *key;
        std::string value;
    } const lines[] = {
        {"folderName", "String_129", name},
        {"folderPath", "String_130", os::repaired_utf8(path)},
        {"folderFileCount", "String_131", ""},
        {"folderSize", "String_132", ""},
    };
    for (const Line &line : lines) {
        GtkWidget *label = LeftLabel(line.id);
        gtk_label_set_text(GTK_LABEL(label), (T(line.key) + line.value).c_str());
        gtk_label_set_selectable(GTK_LABEL(label), TRUE);
        g_object_set_data(G_OBJECT(d), line.id, label);
        gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), box, TRUE, TRUE, 0);
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("String_1").c_str(), GTK_RESPONSE_OK),
          "folderInfoOkBtn");
    g_signal_connect(d, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show_all(d);

    // The counts arrive later; the dialog may be gone by then.
    GWeakRef *weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, d);
    mac::XXDiskFileManager::shareDiskFileManager().protectWrapperSizeAndFileNum(
        path, [weak](const mac::XXDiskResultObjct &r) {
            GObject *dialog = static_cast<GObject *>(g_weak_ref_get(weak));
            g_weak_ref_clear(weak);
            g_free(weak);
            if (!dialog)
                return;
            const auto *counted = std::any_cast<mac::SizeAndFileNum>(&r.successValue);
            if (counted) {
                auto set = [dialog](const char *id, const std::string &text) {
                    gtk_label_set_text(GTK_LABEL(g_object_get_data(dialog, id)), text.c_str());
                };
                set("folderFileCount", T("String_131") + std::to_string(counted->number));
                set("folderSize", T("String_132") + mac::XXTool::formattedFileSize(counted->size));
            }
            g_object_unref(dialog);
        });
}

} // namespace macui
