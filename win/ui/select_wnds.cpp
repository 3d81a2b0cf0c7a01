#include "win/ui/select_wnds.h"

#include "app/side.h"
#include "platform/os/special_folders.h"
#include "platform/ui/strings.h"
#include "win/ui/strings/string_ids.h"

using namespace app;
using namespace winapp;

namespace vui {

using namespace ui;

// ===========================================================================
// The select-file window
// ===========================================================================

namespace {

// The computer's places to start from: on Linux there are no drive
// letters, so the user's folders and the file system's root stand in.
std::vector<std::string> StartingPlaces() {
    std::vector<std::string> places;
    // Order matters, since SetUp selects the first place. A folder that is unset, does not exist
    // or repeats an earlier one is dropped: if home and documents are both /home/u, the result is
    // /home/u and /.
    for (const std::string &p : {os::home_folder(), os::documents_folder(), std::string("/")})
        if (!p.empty() && SideIsDir({p, true}) &&
            std::find(places.begin(), places.end(), p) == places.end())
            places.push_back(p);
    return places;
}

} // namespace

CControlUI *CSelectFileWnd::CreateControl(std::string_view typeName) {
    if (typeName == "KVXFileListUI")
        return new CPickListUI(GetHWND());
    // The path control calls back into this window, so the lambda's captured pointer must stay
    // valid for as long as the control can be clicked.
    if (typeName == "NavPath")
        return new CNavPathUI([this](const std::string &path) { ShowFolder(path); });
    return nullptr;
}

void CSelectFileWnd::SetUp() {
    paintManager.AttachDialog(BuildSkin("selectFileWnd.xml"));
    paintManager.AddNotifier(this);
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    list_ = Need<CPickListUI>(paintManager, "fileList");
    navPath_ = Need<CNavPathUI>(paintManager, "navPath");
    diskList_ = Need<CListUI>(paintManager, "diskList");
    txtFileCount_ = Need<CLabelUI>(paintManager, "txtFileCount");
    btnOK_ = Need<CButtonUI>(paintManager, "btnOK");
    btnCancel_ = Need<CButtonUI>(paintManager, "btnCancel");
    SetTexts(paintManager, {{"txtTitle", strings::kSelectFileTitle},
                            {"btnOK", strings::kConfirm},
                            {"btnCancel", strings::kCancel}});
    SetWindowTitle(GetHWND(), LoadUiString(strings::kSelectFileTitle));
    SetPrimaryEnabled(btnOK_, false);
    for (const std::string &place : StartingPlaces()) {
        auto *item = new CListLabelElementUI;
        item->SetText(place);
        item->SetUserData(place);
        item->SetFixedHeight(28);
        diskList_->Add(item);
    }
    list_->SetMode(mode_ == kSelectForAdd);
    UpdateCount();
    if (diskList_->GetCount() > 0)
        diskList_->SelectItem(0);
}

UINT CSelectFileWnd::Show(CWindowWnd *owner) {
    return RunModal(owner, [this] { SetUp(); });
}

void CSelectFileWnd::ShowFolder(const std::string &path) {
    list_->SetFolder(path);
    list_->ShowFolder(true);
    // Counted after the list has changed folder, so the label tells of the new folder's selection
    // and not the old one's.
    UpdateCount();
    SetPrimaryEnabled(btnOK_, false);
}

void CSelectFileWnd::UpdateCount() {
    char text[128];
    std::snprintf(text, sizeof text, LoadUiString(strings::kSelectedCount).c_str(),
                  list_->CountSelected());
    txtFileCount_->SetText(text);
}

// Confirm needs something to choose: for saving, one folder.
void CSelectFileWnd::UpdateConfirm() {
    std::vector<FileEntry *> chosen = list_->SelectedEntries();
    // When saving, one selected folder enables OK, but one file or two folders do not. When
    // adding, any mix of files and folders will do.
    bool ok = mode_ == kSelectForSave ? chosen.size() == 1 && chosen.front()->isDirectory
                                      : !chosen.empty();
    SetPrimaryEnabled(btnOK_, ok);
}

std::vector<std::string> CSelectFileWnd::Chosen() const {
    std::vector<std::string> out;
    // The paths are read from the list control itself, not from a saved copy, so the control must
    // still exist when this is called.
    for (FileEntry *e : list_->SelectedEntries())
        out.push_back(e->fullPath);
    return out;
}

void CSelectFileWnd::Notify(TNotify &msg) {
    if (msg.type == notify::kItemSelect && msg.sender == diskList_) {
        CControlUI *item = diskList_->GetItemAt(diskList_->GetCurSel());
        if (item) {
            // The path bar gets its new root before the folder is shown, so later levels are added
            // below the chosen place and not below the previous one.
            navPath_->Reset(true);
            navPath_->SetRoot(item->GetUserData());
            ShowFolder(item->GetUserData());
        }
    } else if (msg.type == notify::kClick && msg.sender == btnOK_) {
        if (btnOK_->IsEnabled()) {
            confirmed_ = true;
            Close(IDOK);
        }
    } else if (msg.type == notify::kClick && msg.sender == btnCancel_) {
        Close(IDCANCEL);
    }
    CBaseDuilibWnd::Notify(msg);
}

LRESULT CSelectFileWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case MsgSelectFileChanged:
        UpdateCount();
        UpdateConfirm();
        return 0;
    case MsgSelectFileEntered: {
        paintManager.ReleaseCapture();
        // Both parameters carry pointers to strings that belong to the sender, so they must stay
        // alive until this handler returns. A posted message with pointers to locals would break
        // that.
        const auto *path = reinterpret_cast<const std::string *>(wParam);
        const auto *name = reinterpret_cast<const std::string *>(lParam);
        UpdateCount();
        // Only the path bar is extended here. ShowFolder is not called, unlike for a click in the
        // path bar, which goes through it.
        navPath_->AddLevel(*path, *name);
        SetPrimaryEnabled(btnOK_, false);
        return 0;
    }
    // These two are answered here and never reach the base class.
    case MsgCloseMenu:
    case MsgShowContextMenu:
        return 0;
    default:
        return CBaseDuilibWnd::HandleMessage(msg, wParam, lParam);
    }
}

bool ChooseComputerItems(CWindowWnd *owner, int mode, std::vector<std::string> *chosen) {
    CSelectFileWnd wnd(mode);
    // Both the close code and the flag are required, so a window ended in another way counts as
    // not confirmed. *chosen is then left untouched.
    if (wnd.Show(owner) != IDOK || !wnd.Confirmed())
        return false;
    *chosen = wnd.Chosen();
    // A confirmed but empty selection also gives false, though *chosen has been overwritten by
    // then.
    return !chosen->empty();
}

// ===========================================================================
// The select-folder window
// ===========================================================================

CControlUI *CSelectFolderWnd::CreateControl(std::string_view typeName) {
    if (typeName == "KVXTreeView")
        return new CTreeViewUI;
    return nullptr;
}

void CSelectFolderWnd::SetUp() {
    paintManager.AttachDialog(BuildSkin("selectFloder.xml"));
    paintManager.AddNotifier(this);
    btnClose = Need<CButtonUI>(paintManager, "btnClose");
    tree_ = Need<CTreeViewUI>(paintManager, "folderTree");
    btnOK_ = Need<CButtonUI>(paintManager, "btnOK");
    Need<CButtonUI>(paintManager, "btnCancel");
    SetTexts(paintManager, {{"txtTitle", strings::kSelectFolderTitle},
                            {"txtDescribe", strings::kSelectFolderText},
                            {"btnOK", strings::kSelectFolderConfirm},
                            {"btnCancel", strings::kSelectFolderCancel}});
    SetPrimaryEnabled(btnOK_, false);
    SetWindowTitle(GetHWND(), LoadUiString(strings::kSelectFolderTitle));
    tree_->SetTreeSource(this);
}

UINT CSelectFolderWnd::Show(CWindowWnd *owner) {
    return RunModal(owner, [this] { SetUp(); });
}

int CSelectFolderWnd::GetChildCount(NodeId parent) {
    // kRoot stands above the visible tree and has one child, the vault root, whose id is the
    // address of folders_.Root(). Real folders start one level below that.
    if (parent == kRoot)
        return 1; // the vault root, "Flash Drive"
    auto *node = reinterpret_cast<VaultFolderTree::Node *>(parent);
    // Subfolders are loaded when their parent is counted, so the vault is read level by level and
    // not all at once.
    folders_.LoadChildren(node->entry.fullPath);
    return static_cast<int>(node->children.size());
}

CSelectFolderWnd::NodeId CSelectFolderWnd::GetChild(NodeId parent, int index) {
    if (parent == kRoot)
        return reinterpret_cast<NodeId>(&folders_.Root());
    auto *node = reinterpret_cast<VaultFolderTree::Node *>(parent);
    // Nothing is loaded or range-checked here: GetChildCount must have run for this parent, and
    // index must be below the count it gave.
    return reinterpret_cast<NodeId>(node->children[static_cast<size_t>(index)].get());
}

void CSelectFolderWnd::ComposeNode(NodeId id, CTreeNodeUI &node) {
    auto *n = reinterpret_cast<VaultFolderTree::Node *>(id);
    node.SetText(n == &folders_.Root() ? LoadUiString(strings::kSelectFolderRoot) : n->entry.name);
    node.SetUserData(n->entry.fullPath);
    StyleFolderNode(node);
}

bool CSelectFolderWnd::MayHaveChildren(NodeId id) {
    auto *node = reinterpret_cast<VaultFolderTree::Node *>(id);
    // A folder not loaded yet answers true without being read, so one without subfolders may look
    // expandable until it is loaded. Like ComposeNode, this expects an id from GetChild, not
    // kRoot.
    return !node->loaded || !node->children.empty();
}

void CSelectFolderWnd::Notify(TNotify &msg) {
    if (msg.type == notify::kItemSelect && msg.sender == tree_) {
        NodeId id = tree_->GetNodeAt(static_cast<int>(msg.wParam));
        // An id of kRoot is no folder that can be chosen, so an earlier selection stays in force.
        if (id != kRoot) {
            selected_ = reinterpret_cast<VaultFolderTree::Node *>(id)->entry.fullPath;
            hasSelection_ = true;
            SetPrimaryEnabled(btnOK_, true);
        }
    } else if (msg.type == notify::kClick && msg.sender == btnOK_) {
        // The flag is tested and not the string, because an empty path is a valid choice: it means
        // the vault root.
        if (!hasSelection_)
            return CBaseDuilibWnd::Notify(msg);
        // Copied only on OK, so ChosenPath stays empty after a cancel even if a folder had been
        // selected.
        chosen_ = selected_;
        confirmed_ = true;
        Close(IDOK);
    } else if (msg.type == notify::kClick && msg.sender && msg.sender->GetName() == "btnCancel") {
        Close(IDCANCEL);
    }
    CBaseDuilibWnd::Notify(msg);
}

bool ChooseVaultFolder(CWindowWnd *owner, std::string *path) {
    CSelectFolderWnd wnd;
    // When this returns false, *path keeps its old value.
    if (wnd.Show(owner) != IDOK || !wnd.Confirmed())
        return false;
    *path = wnd.ChosenPath();
    // Unlike ChooseComputerItems, this accepts an empty result, so callers must go by the return
    // value and not by whether the path is empty.
    return true;
}

} // namespace vui
