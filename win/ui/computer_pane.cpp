/*
 * Shows the computer's folders as a tree beside a list of the selected folder. The pane is the
 * tree's source: it answers the tree's questions from a ComputerTree model that reads folders on
 * demand, with node addresses as ids. Choosing a tree node fills the list, and opening a folder in
 * the list goes back through LocatePath, which brings model, tree and list to the same folder.
 * Rename and Delete work on the list's selection and then reload, which replaces both the entries
 * and the rows that point to them.
 */
#include "win/ui/computer_pane.h"

#include <algorithm>
#include <cstdio>

#include "app/paths.h"
#include "platform/os/launch.h"
#include "platform/os/mounts.h"
#include "platform/os/special_folders.h"
#include "platform/ui/container.h"
#include "platform/ui/strings.h"
#include "win/app/commands.h"
#include "win/app/computer_files.h"
#include "win/app/typed_names.h"
#include "win/ui/lookup.h"
#include "win/ui/message_wnd.h"
#include "win/ui/name_wnd.h"
#include "win/ui/strings/string_ids.h"

using namespace app;
using namespace winapp;

namespace vui {

using namespace ui;

// ===========================================================================
// The list
// ===========================================================================

CComputerListUI::CComputerListUI(HWND owner)
    : CFileListUI(SelectionRules::Kind::Pane, owner, {225, 140, 70, 85}) {}

void CComputerListUI::ShowFolder(const std::string &path) {
    folder_ = path;
    // entries_ owns the files and the rows only point into it. Replacing it leaves the old rows
    // dangling until ShowRows installs the new ones, so nothing may read the rows in between.
    entries_ = ListComputerFolder(path);
    std::vector<FileEntry *> rows;
    for (auto &e : entries_)
        rows.push_back(e.get());
    ShowRows(std::move(rows), kDetails);
}

void CComputerListUI::OnItemClick(int) {
    ui::SendMessage(owner_, MsgSetFocusPane, kPaneComputer);
    Redraw();
}

void CComputerListUI::OnItemDoubleClick(int index) {
    const auto &rows = Rows();
    // An index outside the rows, such as -1, is ignored.
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return;
    const FileEntry *e = rows[index];
    std::string path = e->fullPath; // the rows go with the listing
    if (e->isDirectory) {
        // A link to a folder is shown without the tree, which holds no
        // links: its nodes stay the folders that are really there.
        if (onOpenFolder && !e->isLink)
            onOpenFolder(path);
        else
            ShowFolder(path);
        PressAfterNavigating();
        return;
    }
    if (onOpenFile)
        onOpenFile(path);
}

void CComputerListUI::OnContextMenu(Point screen) {
    ui::SendMessage(owner_, MsgSetFocusPane, kPaneComputer);
    // The message carries the address of this call's own parameter, so it must be handled before
    // the call returns; a queued message would read a dead object.
    ui::SendMessage(owner_, MsgShowContextMenu, winapp::kMenuComputerPane,
                    reinterpret_cast<LPARAM>(&screen));
}

void CComputerListUI::OnPressedInList() {
    ui::SendMessage(owner_, MsgCloseMenu);
}

void CComputerListUI::OnDragOut() {
    ui::SendMessage(owner_, MsgDragStarted, kPaneComputer);
}

// ===========================================================================
// The pane and its tree
// ===========================================================================

CControlUI *CComputerPane::CreateControl(std::string_view typeName, HWND owner) {
    // The types made here must match those the constructor asks for with Need; nullptr means the
    // name is not one of this pane's.
    if (typeName == "KVXComputerFileListView")
        return new CComputerListUI(owner);
    if (typeName == "KVXTreeView")
        return new CTreeViewUI;
    return nullptr;
}

CComputerPane::CComputerPane(CBaseDuilibWnd &window, CPaintManager &pm) : window_(window) {
    CControlUI *skin = window.BuildSkin("computerFileView.xml");
    if (!skin)
        throw SkinLookupError("computerFileView.xml", "the computer pane", "it could not be built");
    Need<CContainerUI>(pm, "hFile")->Add(skin);
    tree_ = Need<CTreeViewUI>(pm, "computerTree");
    list_ = Need<CComputerListUI>(pm, "computerList");
    // The model must exist before the tree gets its source, because each question the tree asks is
    // answered from it.
    model_ = std::make_unique<ComputerTree>(ComputerRoots(os::read_mounts(), os::home_folder()));
    tree_->SetTreeSource(this);
    list_->onOpenFolder = [this](const std::string &path) { LocatePath(path, false); };
    list_->onOpenFile = [this](const std::string &path) { OpenFile(path); };
}

CComputerPane::~CComputerPane() {
    // The tree belongs to the window's controls and can outlive the pane, so it must not keep a
    // pointer to it.
    if (tree_)
        tree_->SetTreeSource(nullptr);
}

int CComputerPane::GetChildCount(NodeId parent) {
    // kRoot is no real node: it stands above the model's roots, which count as its children.
    if (parent == kRoot)
        return static_cast<int>(model_->Roots().size());
    auto *node = reinterpret_cast<ComputerTree::Node *>(parent);
    // The folder is read here, when the tree first asks, and GetChild relies on that. Its index
    // must lie from 0 to the count returned here less one, as it is not checked there.
    model_->Load(*node);
    return static_cast<int>(node->children.size());
}

CComputerPane::NodeId CComputerPane::GetChild(NodeId parent, int index) {
    const auto &nodes = parent == kRoot ? model_->Roots()
                                        : reinterpret_cast<ComputerTree::Node *>(parent)->children;
    return reinterpret_cast<NodeId>(nodes[static_cast<size_t>(index)].get());
}

void CComputerPane::ComposeNode(NodeId id, CTreeNodeUI &node) {
    auto *n = reinterpret_cast<ComputerTree::Node *>(id);
    node.SetText(n->name);
    node.SetUserData(n->path);
    StyleFolderNode(node);
}

// A folder not listed yet may hold folders; listing every folder shown
// just for its glyph would cost a listing per row.
bool CComputerPane::MayHaveChildren(NodeId id) {
    auto *node = reinterpret_cast<ComputerTree::Node *>(id);
    return !node->loaded || !node->children.empty();
}

bool CComputerPane::Notify(TNotify &msg) {
    if (msg.type != notify::kItemSelect || msg.sender != tree_)
        return false;
    NodeId id = tree_->GetNodeAt(static_cast<int>(msg.wParam));
    if (id == kRoot)
        return true;
    auto *node = reinterpret_cast<ComputerTree::Node *>(id);
    model_->Select(node);
    // LocatePath fills the list before it selects the tree row, so if that selection is notified
    // here, the folder is not listed a second time.
    if (node->path != list_->CurrentFolder())
        list_->ShowFolder(node->path);
    return true;
}

void CComputerPane::LocatePath(const std::string &path, bool refresh) {
    ComputerTree::Node *node = model_->LocatePath(path, refresh);
    // Done even when the path was not found: the refresh may have replaced nodes, and the tree
    // must not keep ids that are addresses of old ones.
    if (refresh)
        tree_->ReloadTree();
    if (!node)
        return; // the list keeps what it shows
    std::vector<ComputerTree::Node *> chain;
    // Walks up to the root but inserts at the front, so the chain runs from the root down. Parents
    // must be expanded first, since a child has no row until its parent is open.
    for (ComputerTree::Node *n = node; n; n = n->parent)
        chain.insert(chain.begin(), n);
    for (ComputerTree::Node *n : chain)
        tree_->ExpandNode(reinterpret_cast<NodeId>(n), true);
    list_->ShowFolder(node->path);
    int row = tree_->GetRowOfNode(reinterpret_cast<NodeId>(node));
    // A negative row means the tree does not show the node; the list is filled all the same.
    if (row >= 0)
        tree_->SelectItem(row, false);
    InvalidateWindow(window_.GetHWND());
}

void CComputerPane::ShowHome() {
    // An empty folder means nothing has been shown yet, so coming back to the pane later keeps the
    // user's place.
    if (list_->CurrentFolder().empty())
        LocatePath(os::home_folder(), false);
}

void CComputerPane::Reload(const std::string &keepName) {
    LocatePath(list_->CurrentFolder(), true);
    // Selected by name and after the listing, as the old entries no longer exist by then.
    if (!keepName.empty())
        list_->SelectByName(keepName);
}

void CComputerPane::Rename() {
    if (list_->CountSelected() != 1)
        return;
    // Copied, so the item does not depend on the list's entries while the name window is open.
    FileEntry item = *list_->SelectedEntries().front();
    std::string typed, name;
    if (!AskForName(&window_, strings::kAskNewName, &typed))
        return;
    // An invalid name is the user's to correct and gets a warning; other failures get an error. On
    // success name holds the name to select after the reload, which is kept apart from what was
    // typed.
    int r = RenameComputerItem(item, typed, &name);
    if (r == kMsgNameInvalid) {
        ShowMessageWarningId(&window_, r);
        return;
    }
    if (r != 0) {
        ShowMessageErrorId(&window_, r);
        return;
    }
    Reload(name);
}

void CComputerPane::Delete() {
    std::vector<FileEntry *> selected = list_->SelectedEntries();
    if (selected.empty()) {
        ShowMessageWarningId(&window_, strings::kNothingToDelete);
        return;
    }
    if (ShowMessageQuestion(&window_, LoadUiString(strings::kProductName),
                            LoadUiString(strings::kDeleteQuestion), LoadUiString(strings::kConfirm),
                            LoadUiString(strings::kCancel)) != IDOK)
        return;
    // The item before the first deleted one keeps the place in the list.
    const auto &rows = list_->Rows();
    std::string keep;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->selected) {
            if (i >= 2)
                keep = rows[i - 1]->name;
            break;
        }
    // The selected pointers lead into the present listing, so the deletion must come before Reload
    // replaces it.
    int r = DeleteComputerItems({selected.begin(), selected.end()});
    // Reloads after a failure too, since some of the items may already be gone, and the message
    // then appears over an up-to-date list.
    Reload(keep);
    if (r != 0)
        ShowMessageErrorId(&window_, r);
}

void CComputerPane::OpenFile(const std::string &path) {
    std::string error;
    int r = OpenComputerFile(path, os::launch_document, &error);
    if (r == kMsgFileVanished) {
        ShowMessageErrorId(&window_, r);
    } else if (r != 0) {
        // The detailed cause goes to stderr only and the user sees the message for r. A file that
        // has vanished is told without a log line.
        std::fprintf(stderr, "corvane-vaultline: cannot open %s: %s\n", path.c_str(),
                     error.c_str());
        ShowMessageErrorId(&window_, r);
    }
}

} // namespace vui
