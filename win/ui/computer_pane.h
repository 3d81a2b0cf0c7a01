// The computer half of the operate page: the folder tree on the left (the
// whole computer, the home folder and the user's drives, each folder listed
// when first opened) and the list of one folder beside it, with rename,
// delete and opening a file with its default application. The rules are
// win/app's (computer_tree.h, computer_files.h); this is their windows.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/base_wnd.h"
#include "platform/ui/treeview.h"
#include "win/app/computer_tree.h"
#include "win/ui/file_list.h"

namespace vui {

// The computer pane's list: one computer folder, details only.
class CComputerListUI : public CFileListUI {
  public:
    explicit CComputerListUI(HWND owner);
    std::string_view GetClass() const override { return "ComputerListUI"; }
    // Lists path; a folder that cannot be listed shows an empty list.
    void ShowFolder(const std::string &path);
    const std::string &CurrentFolder() const { return folder_; }
    // A double click: a folder is opened through the tree, a file started.
    std::function<void(const std::string &)> onOpenFolder, onOpenFile;

  protected:
    void OnItemClick(int index) override;
    void OnItemDoubleClick(int index) override;
    void OnContextMenu(ui::Point screen) override;
    void OnPressedInList() override;
    void OnDragOut() override;

  private:
    std::string folder_;
    app::FileEntryList entries_;
};

class CComputerPane : private ui::ITreeDataSource {
  public:
    // The skin's controls ("KVXTreeView", "KVXComputerFileListView").
    static ui::CControlUI *CreateControl(std::string_view typeName, HWND owner);
    // Builds computerFileView.xml into the container "hFile".
    CComputerPane(ui::CBaseDuilibWnd &window, ui::CPaintManager &pm);
    ~CComputerPane() override;

    CComputerListUI &List() { return *list_; }
    // Opens the tree along path, selects it and lists it; refresh lists
    // the last folder again.
    void LocatePath(const std::string &path, bool refresh);
    void ShowHome();
    // The tree's clicks; true when the notification was the pane's.
    bool Notify(ui::TNotify &msg);
    void Rename();
    void Delete();
    void OpenFile(const std::string &path);

  private:
    int GetChildCount(NodeId parent) override;
    NodeId GetChild(NodeId parent, int index) override;
    void ComposeNode(NodeId id, ui::CTreeNodeUI &node) override;
    bool MayHaveChildren(NodeId id) override;
    void Reload(const std::string &keepName);

    ui::CBaseDuilibWnd &window_;
    std::unique_ptr<winapp::ComputerTree> model_;
    ui::CTreeViewUI *tree_ = nullptr;
    CComputerListUI *list_ = nullptr;
};

} // namespace vui
