// The vault pane: the vault's folders in three views (details with name,
// date and size; a list; thumbnails), browsed with a history like a web
// browser's. The pane model (mac/core/vault_pane_model.h) decides what is
// shown and which commands are on; the views show a copy of the manager's
// tree, loaded after every login.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "mac/core/disk_result.h"
#include "mac/core/vault_pane_model.h"

namespace macui {

class VaultPane {
  public:
    // enablingChanged runs after every change of what is shown or
    // selected, with the commands the pane allows.
    explicit VaultPane(std::function<void(const mac::PaneEnabling &)> enablingChanged);
    ~VaultPane();
    VaultPane(const VaultPane &) = delete;
    VaultPane &operator=(const VaultPane &) = delete;
    GtkWidget *Widget() const { return root_; }

    // Loads the vault's tree (after a login) and shows its container.
    void Load(GtkWindow *parent);
    void Clear();
    void goBack();
    void goForward();
    void goRoot();
    // The commands on the shown folder and the selection, each with its
    // dialogs and messages; the pane shows the tree as the change left it.
    void createDir();
    void renameAction();
    void deleteSelectedFiles();
    // Computer items chosen in the open panel, added to the shown folder.
    void addFile();
    // The selected entries saved into a new computer folder named in the
    // save panel; savedTo then runs with that folder.
    void saveFileTo();
    // The selected entries moved into a folder picked from the tree.
    void moveSelectedFileToDirAction();
    void setSavedToComputer(std::function<void(const std::string &)> savedTo) {
        savedTo_ = std::move(savedTo);
    }
    // Copy and cut put the selected entries on the clipboard (for other
    // programs as decrypted copies, made when they ask); paste copies or
    // moves them into the shown folder, or adds other programs' files.
    void copyAction();
    void cutAction();
    void pasteAction();
    // Vault rows dropped on the computer table (their records' text) are
    // saved into computerFolder.
    void SaveRecordsTo(const std::string &recordsText, const std::string &computerFolder);
    // Selects every entry the shown view lists.
    void selectedAllFiles();
    // The attributes of the one selected folder.
    void showProtectFileDetailInfo();
    enum View { Details, List, Thumbnails };
    void ShowView(View view);
    void reSetPageLanguage();
    const mac::VaultPaneModel &Model() const { return model_; }

  private:
    void CopyOrCut(bool cut);
    // Drags (vault_drags.cpp): out of the views and onto them.
    void EnableDrags();
    void DragData(GtkSelectionData *data, guint info);
    void Dropped(GtkWidget *view, int x, int y, GtkSelectionData *data, guint info);
    // The entry of the row at x, y of view (widget coordinates); null.
    mac::ProtectWrapperPtr RowAt(GtkWidget *view, int x, int y) const;
    // Paste follows what the clipboard holds.
    void WatchClipboard();
    void ClipboardChanged();
    void SetPasteboard(bool vaultEntries, bool otherProgramFiles);
    // Lock: the clipboard given up, the decrypted copies for other
    // programs removed.
    void ReleaseClipboard();
    GtkWidget *BuildSearchView();
    // The search typed in the field, over the shown folder (the whole
    // vault from the container); its cancel button.
    void Search();
    void CancelSearch();
    // The field and its cancel button as the model has them.
    void ShowSearchState();
    // A header click: the activity indicator shows while the folder sorts.
    void SortBy(int column);
    void Fill();
    void Activated(int index);
    void SelectionChanged();
    void Changed();
    // A tree call's copy of the tree, shown as the change left it.
    void Replace(const mac::XXDiskResultObjct &result, const std::string &renamedFrom = {},
                 const std::string &renamedTo = {});
    // A job's end: the tree it handed back is shown.
    void JobEnded(const mac::XXDiskResultObjct &result);
    // The pane's jobs, each with its windows. An add and a copy or move
    // show the tree they leave (after `ended`, when given); a save tells
    // savedTo_.
    void AddToVault(std::vector<std::string> paths, mac::ProtectWrapperPtr folder);
    void SaveToComputer(std::vector<mac::ProtectWrapperPtr> entries, std::string folder);
    void CopyOrMoveInto(std::vector<mac::ProtectWrapperPtr> entries, mac::ProtectWrapperPtr folder,
                        bool isCopy,
                        std::function<void(const mac::XXDiskResultObjct &)> ended = {});
    // A file opened with its default application through a decrypted copy.
    void OpenFile(const mac::ProtectWrapperPtr &file);

    mac::VaultPaneModel model_;
    std::function<void(const mac::PaneEnabling &)> enablingChanged_;
    std::function<void(const std::string &)> savedTo_;
    GtkWidget *root_ = nullptr, *stack_ = nullptr, *spinner_ = nullptr;
    GtkWidget *searchField_ = nullptr, *searchBtn_ = nullptr, *searchCancelBtn_ = nullptr;
    GtkWidget *details_ = nullptr, *list_ = nullptr, *thumbs_ = nullptr;
    GtkTreeViewColumn *columns_[3] = {};
    GtkListStore *store_ = nullptr;
    std::vector<mac::ProtectWrapperPtr> rows_; // the entries the store shows, by row
    bool filling_ = false;
    // The widgets are being destroyed (a view's selection then changes as
    // it empties): its handlers do nothing more.
    bool destroyed_ = false;
    std::vector<mac::ProtectWrapperPtr> dragged_; // the entries of the drag under way
    unsigned drags_ = 0;
    // Held while the pane lives; late clipboard answers look at it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    GtkWindow *parent_ = nullptr;
};

} // namespace macui
