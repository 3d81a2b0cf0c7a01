#include "mac/ui/computer_pane.h"

#include <thread>

#include "mac/core/disk_file_manager.h"
#include "mac/core/paste_model.h"
#include "mac/core/xx_tool.h"
#include "mac/ui/ui_support.h"
#include "platform/os/file_names.h"
#include "platform/os/special_folders.h"

namespace macui {

using mac::FileWrapperPtr;

namespace {

enum OutlineColumn { kOutlineName, kOutlineIndex, kOutlineColumns };
enum TableColumn { kTableName, kTableDate, kTableSize, kTableIcon, kTableColumns };
constexpr int kPlaceholder = -1; // an unread folder's one child row

GtkWidget *Scrolled(GtkWidget *child) {
    GtkWidget *s = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(s), child);
    return s;
}

} // namespace

ComputerPane::ComputerPane()
    : model_([](int delayMs, std::function<void()> task) { After(delayMs, std::move(task)); }) {
    root_ = Named(gtk_paned_new(GTK_ORIENTATION_VERTICAL), "XXComputerFileController");
    outlineStore_ = gtk_tree_store_new(kOutlineColumns, G_TYPE_STRING, G_TYPE_INT);
    outline_ =
        Named(gtk_tree_view_new_with_model(GTK_TREE_MODEL(outlineStore_)), "computerFolderOutline");
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(outline_), FALSE);
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(outline_), -1, "",
                                                gtk_cell_renderer_text_new(), "text", kOutlineName,
                                                nullptr);
    g_signal_connect(
        outline_, "test-expand-row",
        G_CALLBACK(+[](GtkTreeView *, GtkTreeIter *iter, GtkTreePath *, gpointer self) -> gboolean {
            static_cast<ComputerPane *>(self)->Expand(iter);
            return FALSE;
        }),
        this);
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(outline_)), "changed",
                     G_CALLBACK(+[](GtkTreeSelection *selection, gpointer self) {
                         auto *pane = static_cast<ComputerPane *>(self);
                         GtkTreeModel *model = nullptr;
                         GtkTreeIter it;
                         if (pane->destroyed_ ||
                             !gtk_tree_selection_get_selected(selection, &model, &it))
                             return;
                         int index = kPlaceholder;
                         gtk_tree_model_get(model, &it, kOutlineIndex, &index, -1);
                         if (index >= 0 && static_cast<size_t>(index) < pane->outlineRows_.size())
                             pane->ShowFolder(pane->outlineRows_[index]);
                     }),
                     this);

    tableStore_ = gtk_list_store_new(kTableColumns, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                                     G_TYPE_STRING);
    table_ = Named(gtk_tree_view_new_with_model(GTK_TREE_MODEL(tableStore_)), "computerFileTable");
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(table_), TRUE);
    for (int c : {kTableName, kTableDate, kTableSize}) {
        GtkTreeViewColumn *col = gtk_tree_view_column_new();
        if (c == kTableName) {
            GtkCellRenderer *icon = gtk_cell_renderer_pixbuf_new();
            gtk_tree_view_column_pack_start(col, icon, FALSE);
            gtk_tree_view_column_add_attribute(col, icon, "icon-name", kTableIcon);
        }
        GtkCellRenderer *text = gtk_cell_renderer_text_new();
        gtk_tree_view_column_pack_start(col, text, TRUE);
        gtk_tree_view_column_add_attribute(col, text, "text", c);
        gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_fixed_width(col, c == kTableName   ? 200
                                                  : c == kTableDate ? 150
                                                                    : 100);
        gtk_tree_view_column_set_resizable(col, TRUE);
        columns_[c] = col;
        gtk_tree_view_append_column(GTK_TREE_VIEW(table_), col);
    }
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(table_)),
                                GTK_SELECTION_MULTIPLE);
    g_signal_connect(
        table_, "row-activated",
        G_CALLBACK(+[](GtkTreeView *, GtkTreePath *path, GtkTreeViewColumn *, gpointer self) {
            auto *pane = static_cast<ComputerPane *>(self);
            int row = gtk_tree_path_get_indices(path)[0];
            if (row >= 0 && static_cast<size_t>(row) < pane->tableRows_.size() &&
                pane->tableRows_[row]->isDirectory)
                pane->ShowFolder(pane->tableRows_[row]);
        }),
        this);
    g_signal_connect(table_, "button-press-event",
                     G_CALLBACK(+[](GtkWidget *, GdkEventButton *event, gpointer self) -> gboolean {
                         if (event->type != GDK_BUTTON_PRESS || event->button != 3)
                             return FALSE;
                         static_cast<ComputerPane *>(self)->PopUp(event);
                         return TRUE;
                     }),
                     this);
    gtk_paned_pack1(GTK_PANED(root_), Scrolled(outline_), FALSE, FALSE);
    gtk_paned_pack2(GTK_PANED(root_), Scrolled(table_), TRUE, FALSE);
    gtk_paned_set_position(GTK_PANED(root_), 170);
    g_signal_connect(root_, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer self) {
                         static_cast<ComputerPane *>(self)->destroyed_ = true;
                     }),
                     this);

    EnableDrags();
    model_.setChanged([this] { FillOutline(); });
    model_.loadRoots({os::desktop_folder(), os::downloads_folder(), os::documents_folder()});
    // The drives present now are told as arrivals too.
    mac::XXDiskTool::shareDiskTool().setDiskToolDelegate(this);
    for (const auto &[name, disk] : mac::XXDiskTool::shareDiskTool().diskDict())
        if (!disk.volumePath.empty())
            model_.driveAppeared(disk.volumePath);
}

ComputerPane::~ComputerPane() {
    if (mac::XXDiskTool::shareDiskTool().diskToolDelegate() == this)
        mac::XXDiskTool::shareDiskTool().setDiskToolDelegate(nullptr);
    if (!destroyed_)
        for (gpointer instance :
             {static_cast<gpointer>(root_), static_cast<gpointer>(outline_),
              static_cast<gpointer>(table_),
              static_cast<gpointer>(gtk_tree_view_get_selection(GTK_TREE_VIEW(outline_)))})
            g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                 nullptr, this);
    g_object_unref(outlineStore_);
    g_object_unref(tableStore_);
}

// The table's rows go out as the program's records of computer paths (the
// vault views add them); vault rows dropped on it are saved.
void ComputerPane::EnableDrags() {
    static const GtkTargetEntry out[] = {
        {const_cast<char *>(mac::kProtectToComputer), GTK_TARGET_SAME_APP, 0}};
    static const GtkTargetEntry in[] = {
        {const_cast<char *>(mac::kComputerToProtect), GTK_TARGET_SAME_APP, 0}};
    gtk_tree_view_enable_model_drag_source(GTK_TREE_VIEW(table_), GDK_BUTTON1_MASK, out, 1,
                                           GDK_ACTION_COPY);
    AcceptDrops(table_, in, 1);
    g_signal_connect(table_, "drag-data-get",
                     G_CALLBACK(+[](GtkWidget *, GdkDragContext *, GtkSelectionData *data, guint,
                                    guint, gpointer self) {
                         auto *pane = static_cast<ComputerPane *>(self);
                         std::vector<mac::PasteRecord> records;
                         for (const FileWrapperPtr &w : pane->Targets(-1))
                             records.push_back({w->isDirectory, w->fullPath(), true});
                         std::string text = mac::EncodeRecords(mac::RunToken(), "", records);
                         gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                                                reinterpret_cast<const guchar *>(text.data()),
                                                static_cast<int>(text.size()));
                     }),
                     this);
    g_signal_connect(
        table_, "drag-data-received",
        G_CALLBACK(+[](GtkWidget *w, GdkDragContext *context, gint x, gint y,
                       GtkSelectionData *data, guint, guint time, gpointer self) {
            auto *pane = static_cast<ComputerPane *>(self);
            if (!FirstDelivery(context, time))
                return;
            const guchar *bytes = gtk_selection_data_get_data(data);
            int length = gtk_selection_data_get_length(data);
            if (!bytes || length <= 0 || !pane->vaultRowsDropped_)
                return;
            std::string folder = pane->shown_ ? pane->shown_->fullPath() : std::string();
            int bx = 0;
            int by = 0;
            GtkTreePath *path = nullptr;
            gtk_tree_view_convert_widget_to_bin_window_coords(GTK_TREE_VIEW(w), x, y, &bx, &by);
            if (gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(w), bx, by, &path, nullptr, nullptr,
                                              nullptr)) {
                int row = gtk_tree_path_get_indices(path)[0];
                gtk_tree_path_free(path);
                if (row >= 0 && static_cast<size_t>(row) < pane->tableRows_.size() &&
                    pane->tableRows_[row]->isDirectory)
                    folder = pane->tableRows_[row]->fullPath();
            }
            pane->vaultRowsDropped_(std::string(reinterpret_cast<const char *>(bytes), length),
                                    folder);
        }),
        this);
}

void ComputerPane::reSetPageLanguage() {
    const char *keys[] = {"String_139", "String_140", "String_141"};
    for (int c : {kTableName, kTableDate, kTableSize})
        gtk_tree_view_column_set_title(columns_[c], T(keys[c]).c_str());
}

void ComputerPane::diskDidAppear(mac::XXDiskTool &, const mac::DriveInfo &disk) {
    if (!disk.volumePath.empty())
        model_.driveAppeared(disk.volumePath);
}

void ComputerPane::diskDidDismiss(mac::XXDiskTool &, const mac::DriveInfo &disk) {
    // The program's own drive ends the program through the manager.
    model_.driveGone(disk.volumePath,
                     mac::XXDiskFileManager::shareDiskFileManager().currentDiskPath());
    if (shown_ && shown_->fullPath().rfind(disk.volumePath, 0) == 0) {
        shown_.reset();
        FillTable();
    }
}

void ComputerPane::FillOutline() {
    if (destroyed_)
        return;
    gtk_tree_store_clear(outlineStore_);
    outlineRows_.clear();
    for (const FileWrapperPtr &root : model_.roots()) {
        GtkTreeIter it, dummy;
        gtk_tree_store_insert_with_values(outlineStore_, &it, nullptr, -1, kOutlineName,
                                          os::repaired_utf8(root->fileName).c_str(), kOutlineIndex,
                                          static_cast<int>(outlineRows_.size()), -1);
        outlineRows_.push_back(root);
        gtk_tree_store_insert_with_values(outlineStore_, &dummy, &it, -1, kOutlineName, "",
                                          kOutlineIndex, kPlaceholder, -1);
    }
}

void ComputerPane::Expand(GtkTreeIter *iter) {
    GtkTreeModel *model = GTK_TREE_MODEL(outlineStore_);
    GtkTreeIter child;
    if (!gtk_tree_model_iter_children(model, &child, iter))
        return;
    int first = 0;
    gtk_tree_model_get(model, &child, kOutlineIndex, &first, -1);
    if (first != kPlaceholder)
        return; // read before
    int index = kPlaceholder;
    gtk_tree_model_get(model, iter, kOutlineIndex, &index, -1);
    if (index < 0 || static_cast<size_t>(index) >= outlineRows_.size())
        return;
    FileWrapperPtr folder = outlineRows_[index];
    for (const FileWrapperPtr &sub : folder->allSubFolderFileArray()) {
        GtkTreeIter it, dummy;
        gtk_tree_store_insert_with_values(outlineStore_, &it, iter, -1, kOutlineName,
                                          os::repaired_utf8(sub->fileName).c_str(), kOutlineIndex,
                                          static_cast<int>(outlineRows_.size()), -1);
        outlineRows_.push_back(sub);
        gtk_tree_store_insert_with_values(outlineStore_, &dummy, &it, -1, kOutlineName, "",
                                          kOutlineIndex, kPlaceholder, -1);
    }
    gtk_tree_store_remove(outlineStore_, &child);
}

void ComputerPane::ShowFolder(const FileWrapperPtr &folder) {
    shown_ = folder;
    FillTable();
}

void ComputerPane::FillTable() {
    if (destroyed_)
        return;
    gtk_tree_view_set_model(GTK_TREE_VIEW(table_), nullptr);
    gtk_list_store_clear(tableStore_);
    tableRows_.clear();
    if (shown_)
        tableRows_ = shown_->allWithoutHiddenFileSubFileArray();
    const mac::XXTool &tool = mac::XXTool::shareTool();
    for (const FileWrapperPtr &w : tableRows_) {
        std::string size = w->isDirectory ? "" : mac::XXTool::formattedFileSize(w->fileSize);
        GtkTreeIter it;
        gtk_list_store_insert_with_values(
            tableStore_, &it, -1, kTableName, os::repaired_utf8(w->fileName).c_str(), kTableDate,
            tool.formattedDate(w->modified).c_str(), kTableSize, size.c_str(), kTableIcon,
            w->isDirectory ? "folder" : "text-x-generic", -1);
    }
    gtk_tree_view_set_model(GTK_TREE_VIEW(table_), GTK_TREE_MODEL(tableStore_));
}

void ComputerPane::Reload() {
    if (shown_)
        shown_->forgetChildren();
    FillTable();
}

std::vector<FileWrapperPtr> ComputerPane::Targets(int clickedRow) const {
    std::vector<FileWrapperPtr> selected;
    bool clickedIsSelected = false;
    GList *paths = gtk_tree_selection_get_selected_rows(
        gtk_tree_view_get_selection(GTK_TREE_VIEW(table_)), nullptr);
    for (GList *p = paths; p; p = p->next) {
        int row = gtk_tree_path_get_indices(static_cast<GtkTreePath *>(p->data))[0];
        if (row >= 0 && static_cast<size_t>(row) < tableRows_.size()) {
            selected.push_back(tableRows_[row]);
            clickedIsSelected |= row == clickedRow;
        }
    }
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    if (clickedRow >= 0 && static_cast<size_t>(clickedRow) < tableRows_.size() &&
        !clickedIsSelected)
        return {tableRows_[clickedRow]};
    return selected;
}

void ComputerPane::PopUp(GdkEventButton *event) {
    int clicked = -1;
    GtkTreePath *path = nullptr;
    if (gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(table_), int(event->x), int(event->y), &path,
                                      nullptr, nullptr, nullptr)) {
        clicked = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    std::vector<FileWrapperPtr> targets = Targets(clicked);
    if (targets.empty())
        return;
    GtkWidget *menu = Named(gtk_menu_new(), "computerMenu");
    GtkWidget *rename =
        Named(gtk_menu_item_new_with_label(T("String_16").c_str()), "computerRename");
    GtkWidget *remove =
        Named(gtk_menu_item_new_with_label(T("String_17").c_str()), "computerDelete");
    auto *held = new std::vector<FileWrapperPtr>(std::move(targets));
    g_object_set_data_full(G_OBJECT(menu), "targets", held, [](gpointer data) {
        delete static_cast<std::vector<FileWrapperPtr> *>(data);
    });
    g_object_set_data(G_OBJECT(rename), "menu", menu);
    g_object_set_data(G_OBJECT(remove), "menu", menu);
    g_signal_connect(rename, "activate", G_CALLBACK(+[](GtkMenuItem *item, gpointer self) {
                         auto targets =
                             *static_cast<std::vector<FileWrapperPtr> *>(g_object_get_data(
                                 G_OBJECT(g_object_get_data(G_OBJECT(item), "menu")), "targets"));
                         static_cast<ComputerPane *>(self)->Rename(targets.front());
                     }),
                     this);
    g_signal_connect(remove, "activate", G_CALLBACK(+[](GtkMenuItem *item, gpointer self) {
                         auto targets =
                             *static_cast<std::vector<FileWrapperPtr> *>(g_object_get_data(
                                 G_OBJECT(g_object_get_data(G_OBJECT(item), "menu")), "targets"));
                         static_cast<ComputerPane *>(self)->Delete(targets);
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), rename);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), remove);
    gtk_widget_show_all(menu);
    gtk_menu_attach_to_widget(GTK_MENU(menu), table_, nullptr);
    gtk_menu_popup_at_pointer(GTK_MENU(menu), reinterpret_cast<GdkEvent *>(event));
}

void ComputerPane::Rename(const FileWrapperPtr &item) {
    AskText(parent_, T("String_95"), os::repaired_utf8(item->fileName),
            [this, item](const std::string &name) {
                FileWrapperPtr renamed;
                std::string failed = mac::renameComputerItem(item, name, &renamed);
                if (!failed.empty()) {
                    ShowReminder(parent_, Reminder::Error, T(failed));
                    return;
                }
                Reload();
                ShowReminder(parent_, Reminder::Success, T("String_96"));
            });
}

void ComputerPane::Delete(std::vector<FileWrapperPtr> items) {
    AskQuestion(parent_, "", T("String_94"), T("String_1"), T("Cancel"), [this, items](bool ok) {
        if (!ok)
            return;
        // Off the main loop: a large folder takes its time.
        std::thread([this, items] {
            std::vector<std::string> left = mac::deleteComputerItems(items);
            PostToWindows([this, left] {
                Reload();
                std::string text = T(left.empty() ? "String_92" : "String_93");
                for (const std::string &path : left)
                    text += "\n" + os::repaired_utf8(path);
                ShowReminder(parent_, left.empty() ? Reminder::Success : Reminder::Error, text,
                             [this] {
                                 gtk_tree_selection_unselect_all(
                                     gtk_tree_view_get_selection(GTK_TREE_VIEW(table_)));
                             });
            });
        }).detach();
    });
}

} // namespace macui
