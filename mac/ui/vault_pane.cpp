#include "mac/ui/vault_pane.h"

#include <filesystem>

#include "mac/core/disk_file_manager.h"
#include "mac/core/xx_tool.h"
#include "mac/ui/file_panels.h"
#include "mac/ui/folder_info_view.h"
#include "mac/ui/job_dialogs.h"
#include "mac/ui/ui_support.h"
#include "platform/os/launch.h"

namespace macui {

using mac::ProtectWrapperPtr;
using mac::XXDiskFileManager;
using mac::XXDiskResultObjct;
using mac::XXTool;

namespace {

// The store's columns: what each view shows of a row.
enum Column { kName, kDate, kSize, kIcon, kColumns };

// A theme icon for an entry (the program's own images come later).
const char *IconOf(const mac::XXProtectFileWrapper &w) {
    if (w.isRootWrapper)
        return "drive-removable-media";
    return w.isDirectory ? "folder" : "text-x-generic";
}

GtkWidget *Scrolled(GtkWidget *child) {
    GtkWidget *s = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(s), child);
    return s;
}

// The row of a tree view's path (its only index: the views are flat).
int RowOf(GtkTreePath *path) {
    return gtk_tree_path_get_depth(path) == 1 ? gtk_tree_path_get_indices(path)[0] : -1;
}

// An icon view destroyed with items selected redraws them from a cell
// area it has already let go of; without its model it has nothing to draw.
void DetachThumbnails(GtkWidget *thumbs) {
    gtk_icon_view_set_model(GTK_ICON_VIEW(thumbs), nullptr);
}

} // namespace

VaultPane::VaultPane(std::function<void(const mac::PaneEnabling &)> enablingChanged)
    : enablingChanged_(std::move(enablingChanged)) {
    store_ =
        gtk_list_store_new(kColumns, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    root_ = Named(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), "XXProtectTabViewController");
    stack_ = Named(gtk_stack_new(), "vaultViews");

    details_ = Named(gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_)),
                     "XXProtectDetailListViewController");
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(details_), TRUE);
    for (int c : {kName, kDate, kSize}) {
        GtkCellRenderer *text = gtk_cell_renderer_text_new();
        GtkTreeViewColumn *col = gtk_tree_view_column_new();
        if (c == kName) {
            GtkCellRenderer *icon = gtk_cell_renderer_pixbuf_new();
            gtk_tree_view_column_pack_start(col, icon, FALSE);
            gtk_tree_view_column_add_attribute(col, icon, "icon-name", kIcon);
        }
        gtk_tree_view_column_pack_start(col, text, TRUE);
        gtk_tree_view_column_add_attribute(col, text, "text", c);
        gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_fixed_width(col, c == kName ? 200 : c == kDate ? 150 : 110);
        gtk_tree_view_column_set_resizable(col, TRUE);
        gtk_tree_view_column_set_clickable(col, TRUE);
        columns_[c] = col;
        gtk_tree_view_append_column(GTK_TREE_VIEW(details_), col);
        static const char *const headers[] = {"nameHeader", "dateHeader", "sizeHeader"};
        Named(gtk_tree_view_column_get_button(col), headers[c]);
        g_object_set_data(G_OBJECT(col), "column", GINT_TO_POINTER(c));
        g_signal_connect(col, "clicked", G_CALLBACK(+[](GtkTreeViewColumn *col, gpointer self) {
                             auto *pane = static_cast<VaultPane *>(self);
                             pane->model_.clickHeader(
                                 GPOINTER_TO_INT(g_object_get_data(G_OBJECT(col), "column")));
                             pane->Fill();
                         }),
                         this);
    }

    list_ =
        Named(gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_)), "XXProtectListViewController");
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list_), FALSE);
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(list_), TRUE);
    GtkTreeViewColumn *only = gtk_tree_view_column_new();
    gtk_tree_view_column_set_sizing(only, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(only, 320);
    GtkCellRenderer *icon = gtk_cell_renderer_pixbuf_new(), *text = gtk_cell_renderer_text_new();
    gtk_tree_view_column_pack_start(only, icon, FALSE);
    gtk_tree_view_column_add_attribute(only, icon, "icon-name", kIcon);
    gtk_tree_view_column_pack_start(only, text, TRUE);
    gtk_tree_view_column_add_attribute(only, text, "text", kName);
    gtk_tree_view_append_column(GTK_TREE_VIEW(list_), only);

    thumbs_ =
        Named(gtk_icon_view_new_with_model(GTK_TREE_MODEL(store_)), "XXProtectThumbViewController");
    gtk_icon_view_set_text_column(GTK_ICON_VIEW(thumbs_), kName);
    gtk_icon_view_set_item_width(GTK_ICON_VIEW(thumbs_), 96);
    GtkCellRenderer *big = gtk_cell_renderer_pixbuf_new();
    g_object_set(big, "stock-size", GTK_ICON_SIZE_DIALOG, nullptr);
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(thumbs_), big, FALSE);
    gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(thumbs_), big, "icon-name", kIcon);
    gtk_icon_view_set_selection_mode(GTK_ICON_VIEW(thumbs_), GTK_SELECTION_MULTIPLE);

    for (GtkWidget *view : {details_, list_}) {
        gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)),
                                    GTK_SELECTION_MULTIPLE);
        g_signal_connect(
            view, "row-activated",
            G_CALLBACK(+[](GtkTreeView *, GtkTreePath *path, GtkTreeViewColumn *, gpointer self) {
                static_cast<VaultPane *>(self)->Activated(RowOf(path));
            }),
            this);
        g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), "changed",
                         G_CALLBACK(+[](GtkTreeSelection *, gpointer self) {
                             static_cast<VaultPane *>(self)->SelectionChanged();
                         }),
                         this);
    }
    g_signal_connect(thumbs_, "item-activated",
                     G_CALLBACK(+[](GtkIconView *, GtkTreePath *path, gpointer self) {
                         static_cast<VaultPane *>(self)->Activated(RowOf(path));
                     }),
                     this);
    g_signal_connect(thumbs_, "selection-changed", G_CALLBACK(+[](GtkIconView *, gpointer self) {
                         static_cast<VaultPane *>(self)->SelectionChanged();
                     }),
                     this);

    gtk_stack_add_named(GTK_STACK(stack_), Scrolled(details_), "details");
    gtk_stack_add_named(GTK_STACK(stack_), Scrolled(list_), "list");
    gtk_stack_add_named(GTK_STACK(stack_), Scrolled(thumbs_), "thumbnails");
    gtk_box_pack_start(GTK_BOX(root_), BuildSearchView(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(root_), stack_, TRUE, TRUE, 0);
    WatchClipboard();
    EnableDrags();
    // Runs before the children go.
    g_signal_connect(root_, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer self) {
                         auto *pane = static_cast<VaultPane *>(self);
                         pane->destroyed_ = true;
                         DetachThumbnails(pane->thumbs_);
                     }),
                     this);
}

VaultPane::~VaultPane() {
    g_signal_handlers_disconnect_matched(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                                         G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_object_unref(store_); // the views hold their own
    if (destroyed_)
        return;
    // The widgets outlive the pane (its window goes later): none of them
    // may call it any more.
    std::vector<gpointer> instances = {root_,        details_,   list_,           thumbs_,
                                       searchField_, searchBtn_, searchCancelBtn_};
    for (GtkWidget *view : {details_, list_})
        instances.push_back(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)));
    for (GtkTreeViewColumn *col : columns_)
        instances.push_back(col);
    for (gpointer instance : instances)
        g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             this);
    DetachThumbnails(thumbs_);
}

GtkWidget *VaultPane::BuildSearchView() {
    GtkWidget *bar = Named(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4), "searchView");
    gtk_container_set_border_width(GTK_CONTAINER(bar), 4);
    spinner_ = Named(gtk_spinner_new(), "vaultActivityIndicator");
    searchField_ = Named(gtk_entry_new(), "searchField");
    searchBtn_ = Named(gtk_button_new_from_icon_name("edit-find-symbolic", GTK_ICON_SIZE_BUTTON),
                       "searchBtn");
    searchCancelBtn_ =
        Named(gtk_button_new_from_icon_name("edit-clear-symbolic", GTK_ICON_SIZE_BUTTON),
              "searchCancelBtn");
    gtk_widget_set_no_show_all(searchCancelBtn_, TRUE); // shown once a search starts
    for (GtkWidget *w : {spinner_, searchField_, searchBtn_, searchCancelBtn_})
        gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(bar), spinner_, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(bar), searchCancelBtn_, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(bar), searchBtn_, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(bar), searchField_, FALSE, FALSE, 0);
    g_signal_connect(searchField_, "activate", G_CALLBACK(+[](GtkEntry *, gpointer self) {
                         static_cast<VaultPane *>(self)->Search();
                     }),
                     this);
    g_signal_connect(searchBtn_, "clicked", G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<VaultPane *>(self)->Search();
                     }),
                     this);
    g_signal_connect(searchCancelBtn_, "clicked", G_CALLBACK(+[](GtkButton *, gpointer self) {
                         static_cast<VaultPane *>(self)->CancelSearch();
                     }),
                     this);
    return bar;
}

void VaultPane::ShowSearchState() {
    if (model_.searchText().empty() && !EntryText(searchField_).empty())
        gtk_entry_set_text(GTK_ENTRY(searchField_), "");
    gtk_widget_set_visible(searchCancelBtn_, model_.searchCancelShown());
}

void VaultPane::Search() {
    if (!model_.rootProtectFileWrapper() || !model_.startSearch(EntryText(searchField_)))
        return;
    ShowSearchState();
    gtk_spinner_start(GTK_SPINNER(spinner_));
    XXDiskFileManager::shareDiskFileManager().searchFileWithKeyString(
        model_.searchText(), model_.folderPathForCalls(), [this](const XXDiskResultObjct &r) {
            gtk_spinner_stop(GTK_SPINNER(spinner_));
            // A search cancelled while it ran shows nothing.
            if (!model_.searchCancelShown())
                return;
            if (!r.isSuccess()) {
                ShowReminder(parent_, Reminder::Error, r.errorTips());
                return;
            }
            if (const auto *found = std::any_cast<mac::VaultTreeCopy>(&r.successValue))
                model_.showSearchResults(found->items);
            Changed();
        });
}

void VaultPane::CancelSearch() {
    model_.cancelSearch();
    Changed();
}

void VaultPane::SortBy(int column) {
    model_.clickHeader(column);
    gtk_spinner_start(GTK_SPINNER(spinner_));
    After(150, [this] {
        gtk_spinner_stop(GTK_SPINNER(spinner_));
        Fill();
    });
}

void VaultPane::reSetPageLanguage() {
    const char *keys[] = {"String_139", "String_140", "String_141"};
    for (int c : {kName, kDate, kSize})
        gtk_tree_view_column_set_title(columns_[c], T(keys[c]).c_str());
    gtk_entry_set_placeholder_text(GTK_ENTRY(searchField_), T("String_157").c_str());
    gtk_widget_set_tooltip_text(searchBtn_, T("String_157").c_str());
    Fill(); // the vault's own row is named in the active language
}

void VaultPane::Load(GtkWindow *parent) {
    parent_ = parent;
    XXDiskFileManager::shareDiskFileManager().acquireProtectFileWithComplate(
        [this, parent](const XXDiskResultObjct &r) {
            if (!r.isSuccess()) {
                ShowReminder(parent, Reminder::Error, r.errorTips());
                return;
            }
            const auto *tree = std::any_cast<mac::VaultTreeCopy>(&r.successValue);
            if (!tree)
                return;
            model_.loadTree(tree->container);
            ShowView(Details);
            Changed();
        });
}

void VaultPane::SetPasteboard(bool vaultEntries, bool otherProgramFiles) {
    model_.setPasteboard(vaultEntries, otherProgramFiles);
    if (enablingChanged_)
        enablingChanged_(model_.enabling());
}

void VaultPane::Clear() {
    ReleaseClipboard();
    rows_.clear();
    gtk_list_store_clear(store_);
}

void VaultPane::Fill() {
    filling_ = true;
    // Filled while no view shows it: a view attached would redo its
    // layout for every row put in.
    gtk_tree_view_set_model(GTK_TREE_VIEW(details_), nullptr);
    gtk_tree_view_set_model(GTK_TREE_VIEW(list_), nullptr);
    gtk_icon_view_set_model(GTK_ICON_VIEW(thumbs_), nullptr);
    gtk_list_store_clear(store_);
    rows_ = model_.shownEntries();
    for (const ProtectWrapperPtr &w : rows_) {
        // The vault itself is shown by its name in the active language.
        std::string name = w->isRootWrapper ? T("String_55") : w->displayName();
        uint64_t size = w->isDirectory ? mac::protectWrapperSize(*w) : w->fileSize;
        std::string sizeText = w->isRootWrapper ? "" : XXTool::formattedFileSize(size);
        GtkTreeIter it;
        gtk_list_store_insert_with_values(store_, &it, -1, kName, name.c_str(), kDate,
                                          w->createDateString.c_str(), kSize, sizeText.c_str(),
                                          kIcon, IconOf(*w), -1);
    }
    gtk_tree_view_set_model(GTK_TREE_VIEW(details_), GTK_TREE_MODEL(store_));
    gtk_tree_view_set_model(GTK_TREE_VIEW(list_), GTK_TREE_MODEL(store_));
    gtk_icon_view_set_model(GTK_ICON_VIEW(thumbs_), GTK_TREE_MODEL(store_));
    filling_ = false;
}

void VaultPane::Changed() {
    Fill();
    ShowSearchState();
    if (enablingChanged_)
        enablingChanged_(model_.enabling());
}

void VaultPane::Activated(int index) {
    if (index < 0 || static_cast<size_t>(index) >= rows_.size())
        return;
    if (model_.openFolder(rows_[index]))
        Changed();
    else if (!rows_[index]->isDirectory)
        OpenFile(rows_[index]);
}

void VaultPane::SelectionChanged() {
    if (filling_ || destroyed_)
        return;
    std::vector<ProtectWrapperPtr> selected;
    const char *page = gtk_stack_get_visible_child_name(GTK_STACK(stack_));
    GList *paths = nullptr;
    if (page && std::string(page) == "thumbnails")
        paths = gtk_icon_view_get_selected_items(GTK_ICON_VIEW(thumbs_));
    else
        paths = gtk_tree_selection_get_selected_rows(
            gtk_tree_view_get_selection(
                GTK_TREE_VIEW(page && std::string(page) == "list" ? list_ : details_)),
            nullptr);
    for (GList *p = paths; p; p = p->next) {
        int row = RowOf(static_cast<GtkTreePath *>(p->data));
        if (row >= 0 && static_cast<size_t>(row) < rows_.size())
            selected.push_back(rows_[row]);
    }
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    model_.setSelection(std::move(selected));
    if (enablingChanged_)
        enablingChanged_(model_.enabling());
}

void VaultPane::Replace(const XXDiskResultObjct &result, const std::string &renamedFrom,
                        const std::string &renamedTo) {
    if (const auto *tree = std::any_cast<mac::VaultTreeCopy>(&result.successValue))
        model_.replaceTree(tree->container, renamedFrom, renamedTo);
    Changed();
}

void VaultPane::createDir() {
    if (!model_.isEnterUSB()) {
        ShowReminder(parent_, Reminder::Info, T("String_78"));
        return;
    }
    AskText(parent_, T("String_79"), "", [this](const std::string &name) {
        XXDiskFileManager::shareDiskFileManager().createDirInFolderPath(
            model_.folderPathForCalls(), name, [this](const XXDiskResultObjct &r) {
                if (!r.isSuccess()) {
                    ShowReminder(parent_, Reminder::Error, T("String_81"));
                    return;
                }
                Replace(r);
                ShowReminder(parent_, Reminder::Success, T("String_80"));
            });
    });
}

void VaultPane::renameAction() {
    if (model_.selectedFiles().size() != 1)
        return;
    ProtectWrapperPtr entry = model_.selectedFiles().front();
    AskText(parent_, T("String_95"), entry->displayName(), [this, entry](const std::string &name) {
        const std::string from = entry->fullPath();
        XXDiskFileManager::shareDiskFileManager().renameProtectWrapper(
            entry, name, [this, from](const XXDiskResultObjct &r) {
                if (!r.isSuccess()) {
                    ShowReminder(parent_, Reminder::Error, r.errorTips());
                    return;
                }
                const auto *tree = std::any_cast<mac::VaultTreeCopy>(&r.successValue);
                std::string to =
                    tree && !tree->items.empty() ? tree->items.front()->fullPath() : std::string();
                Replace(r, from, to);
                ShowReminder(parent_, Reminder::Success, T("String_96"));
            });
    });
}

void VaultPane::deleteSelectedFiles() {
    std::vector<ProtectWrapperPtr> selected = model_.selectedFiles();
    if (selected.empty())
        return;
    AskQuestion(parent_, "", T("String_94"), T("String_1"), T("Cancel"), [this, selected](bool ok) {
        if (!ok)
            return;
        XXDiskFileManager::shareDiskFileManager().removeProtectedFiles(
            selected, [this](const XXDiskResultObjct &r) {
                Replace(r);
                ShowReminder(parent_, r.isSuccess() ? Reminder::Success : Reminder::Error,
                             T(r.isSuccess() ? "String_92" : "String_93"));
            });
    });
}

void VaultPane::JobEnded(const XXDiskResultObjct &result) {
    if (const auto *end = std::any_cast<mac::JobEnd>(&result.successValue))
        if (end->tree.container)
            model_.replaceTree(end->tree.container);
    Changed();
}

void VaultPane::OpenFile(const ProtectWrapperPtr &file) {
    gtk_spinner_start(GTK_SPINNER(spinner_));
    XXDiskFileManager::shareDiskFileManager().cacheFileToComputer(
        file, [this](const std::string &path) {
            gtk_spinner_stop(GTK_SPINNER(spinner_));
            std::string error;
            if (path.empty() || !os::launch_document(path, &error))
                ShowReminder(parent_, Reminder::Error, T("String_101"));
        });
}

void VaultPane::addFile() {
    ProtectWrapperPtr folder = model_.isEnterUSB() ? model_.currentProtectFileWrapper() : nullptr;
    if (!folder) {
        ShowReminder(parent_, Reminder::Info, T("String_88"));
        return;
    }
    ShowOpenPanel(parent_, [this, folder](const std::vector<std::string> &paths) {
        AddToVault(paths, folder);
    });
}

void VaultPane::saveFileTo() {
    std::vector<ProtectWrapperPtr> selected = model_.selectedFiles();
    if (selected.empty()) {
        ShowReminder(parent_, Reminder::Info, T("String_73"));
        return;
    }
    ShowSavePanel(parent_, [this, selected](const std::string &path) {
        std::string name = std::filesystem::path(path).filename().string();
        std::error_code ec;
        if (!XXTool::checkFileName(name) ||
            (!std::filesystem::create_directories(path, ec) && ec)) {
            ShowReminder(parent_, Reminder::Error, T("String_85"));
            return;
        }
        SaveToComputer(selected, path);
    });
}

void VaultPane::moveSelectedFileToDirAction() {
    std::vector<ProtectWrapperPtr> selected = model_.selectedFiles();
    if (selected.empty())
        return;
    ShowMoveToFolderPicker(
        parent_, model_.rootProtectFileWrapper(),
        [this, selected](const ProtectWrapperPtr &to) { CopyOrMoveInto(selected, to, false); });
}

void VaultPane::AddToVault(std::vector<std::string> paths, ProtectWrapperPtr folder) {
    RunJobWithWindows(parent_,
                      {JobWindows::Add, true,
                       [paths, folder](mac::JobWatcher w, mac::DiskResultBlock done) {
                           XXDiskFileManager::shareDiskFileManager().startEncoderSelectedFilePath(
                               paths, folder, w, done);
                       },
                       [this](const XXDiskResultObjct &r) { JobEnded(r); }});
}

void VaultPane::SaveToComputer(std::vector<ProtectWrapperPtr> entries, std::string folder) {
    RunJobWithWindows(
        parent_, {JobWindows::Save, true,
                  [entries, folder](mac::JobWatcher w, mac::DiskResultBlock done) {
                      XXDiskFileManager::shareDiskFileManager().startDecoderSelectedProtectFile(
                          entries, folder, w, done);
                  },
                  [this, folder](const XXDiskResultObjct &) {
                      if (savedTo_)
                          savedTo_(folder);
                  }});
}

void VaultPane::CopyOrMoveInto(std::vector<ProtectWrapperPtr> entries, ProtectWrapperPtr folder,
                               bool isCopy, std::function<void(const XXDiskResultObjct &)> ended) {
    RunJobWithWindows(parent_,
                      {JobWindows::CopyOrMove, isCopy,
                       [entries, folder, isCopy](mac::JobWatcher w, mac::DiskResultBlock done) {
                           XXDiskFileManager::shareDiskFileManager().operateDiskFile(
                               entries, folder, isCopy, w, done);
                       },
                       [this, ended](const XXDiskResultObjct &r) {
                           if (ended)
                               ended(r);
                           JobEnded(r);
                       }});
}

void VaultPane::selectedAllFiles() {
    const char *page = gtk_stack_get_visible_child_name(GTK_STACK(stack_));
    if (page && std::string(page) == "thumbnails")
        gtk_icon_view_select_all(GTK_ICON_VIEW(thumbs_));
    else
        gtk_tree_selection_select_all(gtk_tree_view_get_selection(
            GTK_TREE_VIEW(page && std::string(page) == "list" ? list_ : details_)));
}

void VaultPane::showProtectFileDetailInfo() {
    const std::vector<ProtectWrapperPtr> &selected = model_.selectedFiles();
    if (selected.size() != 1 || !selected.front()->isDirectory)
        return;
    const ProtectWrapperPtr &folder = selected.front();
    ShowFolderAttributes(parent_, folder->isRootWrapper ? T("String_55") : folder->displayName(),
                         folder->fullPath());
}

void VaultPane::goBack() {
    model_.goBack();
    Changed();
}

void VaultPane::goForward() {
    model_.goForward();
    Changed();
}

void VaultPane::goRoot() {
    model_.goRoot();
    Changed();
}

void VaultPane::ShowView(View view) {
    static const char *const pages[] = {"details", "list", "thumbnails"};
    gtk_stack_set_visible_child_name(GTK_STACK(stack_), pages[view]);
}

} // namespace macui
