// The two choosers: the select-file window (computer files to add, or the
// computer folder to save to) and the select-folder window (a vault folder
// to move items into). Confirm stays disabled while nothing that can be
// chosen is selected.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/base_wnd.h"
#include "platform/ui/label.h"
#include "platform/ui/treeview.h"
#include "win/app/vault_folder_tree.h"
#include "win/ui/file_list.h"
#include "win/ui/lookup.h"
#include "win/ui/nav_path.h"

namespace vui {

enum SelectMode { kSelectForSave = 16, kSelectForAdd = 17 };

class CSelectFileWnd : public ui::CBaseDuilibWnd {
  public:
    explicit CSelectFileWnd(int mode) : mode_(mode) {}
    UINT Show(ui::CWindowWnd *owner);
    // The full paths of the selected entries, in list order.
    std::vector<std::string> Chosen() const;
    bool Confirmed() const { return confirmed_; }

    void Notify(ui::TNotify &msg) override;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    ui::CControlUI *CreateControl(std::string_view typeName) override;

  private:
    void SetUp();
    void ShowFolder(const std::string &path);
    void UpdateCount();
    void UpdateConfirm();

    int mode_;
    bool confirmed_ = false;
    CPickListUI *list_ = nullptr;
    CNavPathUI *navPath_ = nullptr;
    ui::CListUI *diskList_ = nullptr;
    ui::CLabelUI *txtFileCount_ = nullptr;
    ui::CButtonUI *btnOK_ = nullptr;
    ui::CButtonUI *btnCancel_ = nullptr;
};

class CSelectFolderWnd : public ui::CBaseDuilibWnd, private ui::ITreeDataSource {
  public:
    UINT Show(ui::CWindowWnd *owner);
    // The chosen vault folder; empty for the vault root.
    const std::string &ChosenPath() const { return chosen_; }
    bool Confirmed() const { return confirmed_; }
    void Notify(ui::TNotify &msg) override;
    ui::CControlUI *CreateControl(std::string_view typeName) override;

  private:
    void SetUp();
    int GetChildCount(NodeId parent) override;
    NodeId GetChild(NodeId parent, int index) override;
    void ComposeNode(NodeId id, ui::CTreeNodeUI &node) override;
    bool MayHaveChildren(NodeId id) override;

    winapp::VaultFolderTree folders_;
    ui::CTreeViewUI *tree_ = nullptr;
    ui::CButtonUI *btnOK_ = nullptr;
    std::string selected_;
    bool hasSelection_ = false; // Confirm waits for a folder to be chosen
    std::string chosen_;
    bool confirmed_ = false;
};

// The select-file window; false when it was not confirmed.
bool ChooseComputerItems(ui::CWindowWnd *owner, int mode, std::vector<std::string> *chosen);
// The select-folder window; false when it was not confirmed.
bool ChooseVaultFolder(ui::CWindowWnd *owner, std::string *path);

} // namespace vui
