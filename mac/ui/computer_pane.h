// The computer pane: an outline of the user's Desktop, Downloads and
// Documents folders and of the qualifying drives (each shown 1.5 s after
// it arrives, gone when it goes), and a table of the chosen folder's
// items (name, date, size), with rename and delete in its context menu.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "mac/core/disk_tool.h"
#include "mac/core/file_wrapper.h"

namespace macui {

class ComputerPane : public mac::XXDiskToolDelegate {
  public:
    ComputerPane();
    ~ComputerPane() override;
    ComputerPane(const ComputerPane &) = delete;
    ComputerPane &operator=(const ComputerPane &) = delete;
    GtkWidget *Widget() const { return root_; }
    void SetParent(GtkWindow *parent) { parent_ = parent; }
    void reSetPageLanguage();
    // The folder shown is read again (after a save into it).
    void Reload();
    // Vault rows dropped on the table: their records' text and the folder
    // they go to (the folder row under the pointer, else the one shown).
    void
    setVaultRowsDropped(std::function<void(const std::string &, const std::string &)> dropped) {
        vaultRowsDropped_ = std::move(dropped);
    }

    void diskDidAppear(mac::XXDiskTool &, const mac::DriveInfo &disk) override;
    void diskDidDismiss(mac::XXDiskTool &, const mac::DriveInfo &disk) override;

  private:
    void FillOutline();
    void FillTable();
    void ShowFolder(const mac::FileWrapperPtr &folder);
    void Expand(GtkTreeIter *iter);
    // The rows the table's context menu acts on: the selected ones, or the
    // clicked one when it is not among them.
    std::vector<mac::FileWrapperPtr> Targets(int clickedRow) const;
    void Rename(const mac::FileWrapperPtr &item);
    void Delete(std::vector<mac::FileWrapperPtr> items);
    void PopUp(GdkEventButton *event);
    void EnableDrags();

    mac::ComputerPaneModel model_;
    GtkWindow *parent_ = nullptr;
    GtkWidget *root_ = nullptr, *outline_ = nullptr, *table_ = nullptr;
    GtkTreeViewColumn *columns_[3] = {};
    GtkTreeStore *outlineStore_ = nullptr;
    GtkListStore *tableStore_ = nullptr;
    std::vector<mac::FileWrapperPtr> outlineRows_; // by the index an outline row holds
    std::vector<mac::FileWrapperPtr> tableRows_;   // by table row
    mac::FileWrapperPtr shown_;                    // the folder the table lists
    bool destroyed_ = false;
    std::function<void(const std::string &, const std::string &)> vaultRowsDropped_;
};

} // namespace macui
