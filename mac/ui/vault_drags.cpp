// The vault pane's drags (VaultPane's members): rows dragged out of any of
// its views, and what is dropped on them.
//
// Out: the program's own records for its vault views and its computer
// table; decrypted copies for other programs, made when they ask.
// In: vault rows onto a folder row move there; computer rows and other
// programs' files are added (onto a folder row, else into the folder
// shown, the vault itself when only the vault is shown). A drop on search
// results is refused. Every job starts after the drop has returned.
#include "mac/core/disk_file_manager.h"
#include "mac/core/paste_model.h"
#include "mac/ui/job_dialogs.h"
#include "mac/ui/ui_support.h"
#include "mac/ui/vault_exchange.h"
#include "mac/ui/vault_pane.h"
#include "platform/os/desktop_files.h"

namespace macui {

using mac::ProtectWrapperPtr;
using mac::XXDiskFileManager;

namespace {

enum DragTarget : guint { kVaultRows, kVaultRowsForComputer, kComputerRows, kFiles };

const GtkTargetEntry kSourceTargets[] = {
    {const_cast<char *>(mac::kDragProtectToProtect), GTK_TARGET_SAME_APP, kVaultRows},
    {const_cast<char *>(mac::kComputerToProtect), GTK_TARGET_SAME_APP, kVaultRowsForComputer},
    {const_cast<char *>(os::kUriListTarget), GTK_TARGET_OTHER_APP, kFiles},
};
const GtkTargetEntry kDestTargets[] = {
    {const_cast<char *>(mac::kDragProtectToProtect), GTK_TARGET_SAME_APP, kVaultRows},
    {const_cast<char *>(mac::kProtectToComputer), GTK_TARGET_SAME_APP, kComputerRows},
    {const_cast<char *>(os::kUriListTarget), GTK_TARGET_OTHER_APP, kFiles},
};

std::string DataText(GtkSelectionData *data) {
    const guchar *bytes = gtk_selection_data_get_data(data);
    int length = gtk_selection_data_get_length(data);
    return bytes && length > 0 ? std::string(reinterpret_cast<const char *>(bytes), length)
                               : std::string();
}

} // namespace

void VaultPane::EnableDrags() {
    for (GtkWidget *view : {details_, list_})
        gtk_tree_view_enable_model_drag_source(GTK_TREE_VIEW(view), GDK_BUTTON1_MASK,
                                               kSourceTargets, G_N_ELEMENTS(kSourceTargets),
                                               GDK_ACTION_COPY);
    gtk_icon_view_enable_model_drag_source(GTK_ICON_VIEW(thumbs_), GDK_BUTTON1_MASK, kSourceTargets,
                                           G_N_ELEMENTS(kSourceTargets), GDK_ACTION_COPY);
    for (GtkWidget *view : {details_, list_, thumbs_}) {
        AcceptDrops(view, kDestTargets, G_N_ELEMENTS(kDestTargets));
        g_signal_connect(view, "drag-begin",
                         G_CALLBACK(+[](GtkWidget *, GdkDragContext *, gpointer self) {
                             static_cast<VaultPane *>(self)->dragged_ =
                                 static_cast<VaultPane *>(self)->model_.selectedFiles();
                             ++static_cast<VaultPane *>(self)->drags_;
                         }),
                         this);
        g_signal_connect(view, "drag-data-get",
                         G_CALLBACK(+[](GtkWidget *, GdkDragContext *, GtkSelectionData *data,
                                        guint info, guint, gpointer self) {
                             static_cast<VaultPane *>(self)->DragData(data, info);
                         }),
                         this);
        g_signal_connect(
            view, "drag-data-received",
            G_CALLBACK(+[](GtkWidget *w, GdkDragContext *context, gint x, gint y,
                           GtkSelectionData *data, guint info, guint time, gpointer self) {
                if (FirstDelivery(context, time))
                    static_cast<VaultPane *>(self)->Dropped(w, x, y, data, info);
            }),
            this);
    }
}

void VaultPane::DragData(GtkSelectionData *data, guint info) {
    std::string text;
    if (info == kFiles) {
        bool made = false;
        std::vector<std::string> copies = OtherProgramCopies::Shared().CopiesFor(
            "drag-" + std::to_string(drags_), dragged_, &made);
        text = os::UriListOf(copies);
    } else {
        text = mac::EncodeRecords(mac::RunToken(),
                                  XXDiskFileManager::shareDiskFileManager().currentDiskPath(),
                                  mac::RecordsOf(dragged_, true));
    }
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                           reinterpret_cast<const guchar *>(text.data()),
                           static_cast<int>(text.size()));
}

ProtectWrapperPtr VaultPane::RowAt(GtkWidget *view, int x, int y) const {
    GtkTreePath *path = nullptr;
    if (GTK_IS_TREE_VIEW(view)) {
        int bx = 0, by = 0;
        gtk_tree_view_convert_widget_to_bin_window_coords(GTK_TREE_VIEW(view), x, y, &bx, &by);
        gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), bx, by, &path, nullptr, nullptr,
                                      nullptr);
    } else {
        int bx = 0, by = 0;
        gtk_icon_view_convert_widget_to_bin_window_coords(GTK_ICON_VIEW(view), x, y, &bx, &by);
        path = gtk_icon_view_get_path_at_pos(GTK_ICON_VIEW(view), bx, by);
    }
    if (!path)
        return nullptr;
    int row = gtk_tree_path_get_depth(path) == 1 ? gtk_tree_path_get_indices(path)[0] : -1;
    gtk_tree_path_free(path);
    return row >= 0 && static_cast<size_t>(row) < rows_.size() ? rows_[row] : nullptr;
}

void VaultPane::Dropped(GtkWidget *view, int x, int y, GtkSelectionData *data, guint info) {
    if (model_.isDisplaySrarchResult()) {
        After(0, [this] { ShowReminder(parent_, Reminder::Info, T("String_100")); });
        return;
    }
    ProtectWrapperPtr onRow = RowAt(view, x, y);
    ProtectWrapperPtr onFolder = onRow && onRow->isDirectory ? onRow : nullptr;
    const std::string text = DataText(data);
    if (info == kVaultRows) {
        auto records = mac::DecodeRecords(
            text, mac::RunToken(), XXDiskFileManager::shareDiskFileManager().currentDiskPath());
        if (!records || !onFolder || onFolder->isRootWrapper)
            return; // between rows, on a file, or not ours
        std::vector<ProtectWrapperPtr> entries =
            mac::FindRecords(model_.rootProtectFileWrapper(), *records);
        After(0, [this, entries, onFolder] { CopyOrMoveInto(entries, onFolder, false); });
        return;
    }
    std::vector<std::string> paths;
    if (info == kComputerRows) {
        if (auto records = mac::DecodeRecords(text, mac::RunToken(), ""))
            for (const mac::PasteRecord &r : *records)
                paths.push_back(r.path);
    } else {
        paths = os::PathsOfUriList(text);
    }
    ProtectWrapperPtr target = onFolder;
    if (!target)
        target = model_.isEnterUSB()
                     ? model_.currentProtectFileWrapper()
                     : mac::findProtectWrapper(model_.rootProtectFileWrapper(), "/", true);
    if (paths.empty() || !target)
        return;
    After(0, [this, paths, target] { AddToVault(paths, target); });
}

void VaultPane::SaveRecordsTo(const std::string &recordsText, const std::string &computerFolder) {
    auto records = mac::DecodeRecords(recordsText, mac::RunToken(),
                                      XXDiskFileManager::shareDiskFileManager().currentDiskPath());
    if (!records || records->empty() || computerFolder.empty())
        return;
    std::vector<ProtectWrapperPtr> entries =
        mac::FindRecords(model_.rootProtectFileWrapper(), *records);
    After(0, [this, entries, computerFolder] { SaveToComputer(entries, computerFolder); });
}

} // namespace macui
