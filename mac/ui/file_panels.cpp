#include "mac/ui/file_panels.h"

#include <memory>

#include "mac/ui/ui_support.h"

namespace macui {

namespace {

template <class F> void OnResponse(GtkWidget *dialog, F then) {
    auto *held = new std::function<void(GtkDialog *, int)>(std::move(then));
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog *d, int response, gpointer data) {
            auto then = *static_cast<std::function<void(GtkDialog *, int)> *>(data);
            then(d, response);
            gtk_widget_destroy(GTK_WIDGET(d));
        }),
        held,
        [](gpointer data, GClosure *) {
            delete static_cast<std::function<void(GtkDialog *, int)> *>(data);
        },
        GConnectFlags(0));
}

} // namespace

namespace {

constexpr int kSwitchResponse = 1; // the switch was turned: the panel opens anew

void OpenPanel(GtkWindow *parent, bool chooseFolders,
               std::function<void(const std::vector<std::string> &)> chosen) {
    GtkWidget *d = gtk_file_chooser_dialog_new(T("String_82").c_str(), parent,
                                               chooseFolders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                             : GTK_FILE_CHOOSER_ACTION_OPEN,
                                               nullptr, nullptr);
    Named(d, "XXOpenPanel");
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("Cancel").c_str(), GTK_RESPONSE_CANCEL),
          "openPanelCancelBtn");
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("String_82").c_str(), GTK_RESPONSE_ACCEPT),
          "openPanelOkBtn");
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(d), TRUE);
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(d), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(d), TRUE);
    // The home folder, not the recent files: there a folder cannot be chosen.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), g_get_home_dir());
    // A chooser changed from files to folders while shown keeps its accept
    // button off: the panel is made again in the other mode.
    GtkWidget *folders =
        Named(gtk_check_button_new_with_label(T("ChooseFolders").c_str()), "chooseFoldersSwitch");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(folders), chooseFolders);
    g_signal_connect(folders, "toggled", G_CALLBACK(+[](GtkToggleButton *, gpointer dialog) {
                         gtk_dialog_response(GTK_DIALOG(dialog), kSwitchResponse);
                     }),
                     d);
    gtk_file_chooser_set_extra_widget(GTK_FILE_CHOOSER(d), folders);
    OnResponse(d, [parent, chooseFolders, chosen](GtkDialog *dialog, int response) {
        if (response == kSwitchResponse) {
            // After this one is gone.
            g_idle_add_full(
                G_PRIORITY_DEFAULT_IDLE,
                [](gpointer data) -> gboolean {
                    auto *again = static_cast<std::function<void()> *>(data);
                    (*again)();
                    return G_SOURCE_REMOVE;
                },
                new std::function<void()>(
                    [parent, chooseFolders, chosen] { OpenPanel(parent, !chooseFolders, chosen); }),
                [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
            return;
        }
        if (response != GTK_RESPONSE_ACCEPT)
            return;
        std::vector<std::string> paths;
        GSList *files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList *f = files; f; f = f->next)
            paths.emplace_back(static_cast<char *>(f->data));
        g_slist_free_full(files, g_free);
        if (!paths.empty() && chosen)
            chosen(paths);
    });
    gtk_widget_show_all(d);
}

} // namespace

void ShowOpenPanel(GtkWindow *parent,
                   std::function<void(const std::vector<std::string> &)> chosen) {
    OpenPanel(parent, false, std::move(chosen));
}

void ShowSavePanel(GtkWindow *parent, std::function<void(const std::string &)> chosen) {
    GtkWidget *d = gtk_file_chooser_dialog_new(T("String_83").c_str(), parent,
                                               GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    Named(d, "XXSavePanel");
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("Cancel").c_str(), GTK_RESPONSE_CANCEL),
          "savePanelCancelBtn");
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("String_84").c_str(), GTK_RESPONSE_ACCEPT),
          "savePanelOkBtn");
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d), T("String_160").c_str());
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(d), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(d), TRUE);
    OnResponse(d, [chosen](GtkDialog *dialog, int response) {
        if (response != GTK_RESPONSE_ACCEPT)
            return;
        char *path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        std::string chosenPath = path ? path : "";
        g_free(path);
        if (!chosenPath.empty() && chosen)
            chosen(chosenPath);
    });
    gtk_widget_show_all(d);
}

namespace {

enum { kFolderName, kFolderIndex, kFolderColumns };

void AddFolders(GtkTreeStore *store, GtkTreeIter *parent, const mac::ProtectWrapperPtr &folder,
                std::vector<mac::ProtectWrapperPtr> &rows) {
    for (const mac::ProtectWrapperPtr &child : folder->allSubFileArray) {
        if (!child->isDirectory)
            continue;
        GtkTreeIter it;
        std::string name = child->isRootWrapper ? T("String_55") : child->displayName();
        gtk_tree_store_insert_with_values(store, &it, parent, -1, kFolderName, name.c_str(),
                                          kFolderIndex, static_cast<int>(rows.size()), -1);
        rows.push_back(child);
        AddFolders(store, &it, child, rows);
    }
}

} // namespace

void ShowMoveToFolderPicker(GtkWindow *parent, const mac::ProtectWrapperPtr &container,
                            std::function<void(const mac::ProtectWrapperPtr &)> chosen) {
    GtkWidget *d = Named(gtk_dialog_new(), "XXMoveToFolderView");
    gtk_window_set_transient_for(GTK_WINDOW(d), parent);
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    gtk_window_set_title(GTK_WINDOW(d), T("String_133").c_str());
    gtk_window_set_default_size(GTK_WINDOW(d), 360, 420);
    GtkTreeStore *store = gtk_tree_store_new(kFolderColumns, G_TYPE_STRING, G_TYPE_INT);
    auto rows = std::make_shared<std::vector<mac::ProtectWrapperPtr>>();
    if (container)
        AddFolders(store, nullptr, container, *rows);
    GtkWidget *tree = Named(gtk_tree_view_new_with_model(GTK_TREE_MODEL(store)), "moveFolderTree");
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
    gtk_tree_view_insert_column_with_attributes(
        GTK_TREE_VIEW(tree), -1, "", gtk_cell_renderer_text_new(), "text", kFolderName, nullptr);
    gtk_tree_view_expand_all(GTK_TREE_VIEW(tree));
    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled), tree);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), scrolled, TRUE, TRUE,
                       0);
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("String_44").c_str(), GTK_RESPONSE_CANCEL),
          "moveCancelBtn");
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("String_1").c_str(), GTK_RESPONSE_OK),
          "moveOkBtn");
    g_object_set_data(G_OBJECT(d), "tree", tree);
    OnResponse(d, [chosen, rows](GtkDialog *dialog, int response) {
        if (response != GTK_RESPONSE_OK || !chosen)
            return;
        GtkTreeView *view = GTK_TREE_VIEW(g_object_get_data(G_OBJECT(dialog), "tree"));
        GtkTreeModel *model = nullptr;
        GtkTreeIter it;
        mac::ProtectWrapperPtr folder;
        if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &it)) {
            int index = -1;
            gtk_tree_model_get(model, &it, kFolderIndex, &index, -1);
            if (index >= 0 && static_cast<size_t>(index) < rows->size())
                folder = (*rows)[index];
        }
        chosen(folder);
    });
    gtk_widget_show_all(d);
}

} // namespace macui
