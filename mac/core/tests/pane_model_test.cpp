// The vault pane's rules without widgets, as tables: the history, the
// enabling of the toolbar and menus, the header sort toggles, the search
// display, and a tree handed back after a change.
#include <algorithm>

#include <gtest/gtest.h>

#include "mac/core/disk_file_manager.h"
#include "mac/core/vault_pane_model.h"
#include "mac/core/xx_tool.h"

namespace mac {
namespace {

using V = std::vector<std::string>;

// Adds an entry the way a loaded tree would have it. The path comes from folder->fullPath(), so a
// folder must itself be added before its children are. Folders get size 0 whatever is passed,
// which matters for sorting by size.
ProtectWrapperPtr Add(const ProtectWrapperPtr &folder, const char *name, bool isDirectory,
                      uint64_t size = 1) {
    ProtectWrapperPtr w = XXProtectFileWrapper::make();
    w->fileName = name;
    w->isDirectory = isDirectory;
    w->fileSize = isDirectory ? 0 : size;
    w->fileType = isDirectory ? 0 : XXTool::shareTool().changeFileTypeWithName(name);
    w->parentFolderPath = folder->fullPath();
    folder->addChild(w);
    return w;
}

// container -> root -> {B/, A/ -> {A1/, x.txt}, f.txt (40), g.txt (5)}
ProtectWrapperPtr Tree() {
    // Each call builds a separate tree, so two panes never share wrappers. B goes in before A, and
    // f.txt is larger than g.txt, so insertion order, name order and size order all give different
    // lists.
    ProtectWrapperPtr container = XXProtectFileWrapper::makeContainerWithRoot();
    ProtectWrapperPtr root = container->allSubFileArray[0];
    Add(root, "B", true);
    ProtectWrapperPtr a = Add(root, "A", true);
    Add(a, "A1", true);
    Add(a, "x.txt", false);
    Add(root, "f.txt", false, 40);
    Add(root, "g.txt", false, 5);
    return container;
}

// The container and the root get fixed marks in place of their names, so the tables can name them
// like any other entry.
std::string Label(const ProtectWrapperPtr &w) {
    if (w->isRootContainerWrapper)
        return "<c>";
    return w->isRootWrapper ? "<root>" : w->fileName;
}

// Lists the whole history, including the folders ahead of the current one that Forward can still
// reach.
V History(const VaultPaneModel &m) {
    V out;
    for (const auto &w : m.historyShowWrappers())
        out.push_back(Label(w));
    return out;
}

V Shown(const VaultPaneModel &m) {
    V out;
    for (const auto &w : m.shownEntries())
        out.push_back(Label(w));
    return out;
}

// Finds an entry by its label among those shown right now, which may be search results. It gives
// null for anything not on display, so callers must be in the right folder first.
ProtectWrapperPtr Child(const VaultPaneModel &m, const std::string &name) {
    for (const auto &w : m.shownEntries())
        if (Label(w) == name)
            return w;
    return nullptr;
}

TEST(VaultPane, HistoryLikeABrowser) {
    // Declared before the pane because the pane keeps using it: the sort state has to outlive each
    // model built on it.
    HeaderSortState headers;
    VaultPaneModel pane(headers);
    pane.loadTree(Tree());
    enum Step { Open, Back, Forward, Root };
    // The steps run on one pane, each from where the last ended. Back moves the position but keeps
    // the list, and does nothing at the start. Opening B from the root with A and A1 ahead drops
    // both, leaving container, root, B. Root cuts the history down to the container, so Forward
    // has nowhere to go.
    struct Case {
        Step step;
        const char *name; // for Open: the child of the shown folder
        const char *shown;
        V history;
        bool back, forward, root;
    } const cases[] = {
        {Back, nullptr, "<c>", {"<c>"}, false, false, false},
        {Open, "<root>", "<root>", {"<c>", "<root>"}, true, false, true},
        {Open, "A", "A", {"<c>", "<root>", "A"}, true, false, true},
        {Open, "A1", "A1", {"<c>", "<root>", "A", "A1"}, true, false, true},
        {Back, nullptr, "A", {"<c>", "<root>", "A", "A1"}, true, true, true},
        {Back, nullptr, "<root>", {"<c>", "<root>", "A", "A1"}, true, true, true},
        {Back, nullptr, "<c>", {"<c>", "<root>", "A", "A1"}, false, true, false},
        {Back, nullptr, "<c>", {"<c>", "<root>", "A", "A1"}, false, true, false},
        {Forward, nullptr, "<root>", {"<c>", "<root>", "A", "A1"}, true, true, true},
        {Open, "B", "B", {"<c>", "<root>", "B"}, true, false, true},
        {Forward, nullptr, "B", {"<c>", "<root>", "B"}, true, false, true},
        {Open, "x.txt", "B", {"<c>", "<root>", "B"}, true, false, true}, // not there: nothing
        {Root, nullptr, "<c>", {"<c>"}, false, false, false},
        {Forward, nullptr, "<c>", {"<c>"}, false, false, false},
    };
    for (const Case &c : cases) {
        switch (c.step) {
        case Open:
            // For "x.txt" the lookup gives null, as B is empty; opening null must leave the place
            // and the history alone.
            pane.openFolder(Child(pane, c.name));
            break;
        case Back:
            pane.goBack();
            break;
        case Forward:
            pane.goForward();
            break;
        case Root:
            pane.goRoot();
            break;
        }
        // The letter is picked by the enum's value, so "OBFR" has to keep the order of Step: Back
        // is 1 and gives 'B'.
        const std::string at = std::string("after ") + "OBFR"[c.step] + (c.name ? c.name : "");
        EXPECT_EQ(Label(pane.currentProtectFileWrapper()), c.shown) << at;
        EXPECT_EQ(History(pane), c.history) << at;
        PaneEnabling e = pane.enabling();
        EXPECT_EQ(e.command[kCommandBack], c.back) << at;
        EXPECT_EQ(e.command[kCommandForward], c.forward) << at;
        EXPECT_EQ(e.command[kCommandRoot], c.root) << at;
    }
    VaultPaneModel one(headers);
    one.loadTree(Tree());
    EXPECT_FALSE(one.openFolder(nullptr));
    EXPECT_EQ(History(one), V{"<c>"});
}

// There are two forms of the path. The one for calls is empty both at the container and at the
// root, which the manager takes as the vault's top, while currentFolderPath gives "/" at the root.
// Deeper down the two agree.
TEST(VaultPane, PathsOfTheShownFolder) {
    VaultPaneModel pane;
    pane.loadTree(Tree());
    EXPECT_FALSE(pane.isEnterUSB());
    EXPECT_EQ(pane.folderPathForCalls(), "");
    pane.openFolder(Child(pane, "<root>"));
    EXPECT_TRUE(pane.isEnterUSB());
    EXPECT_EQ(pane.currentFolderPath(), "/");
    EXPECT_EQ(pane.folderPathForCalls(), "");
    pane.openFolder(Child(pane, "A"));
    pane.openFolder(Child(pane, "A1"));
    EXPECT_EQ(pane.currentFolderPath(), "/A/A1");
    EXPECT_EQ(pane.folderPathForCalls(), "/A/A1");
}

TEST(VaultPane, EnablingFollowsThePlaceTheSelectionAndThePasteboard) {
    VaultPaneModel pane;
    pane.loadTree(Tree());
    // Fetched once while the container is on display; inside the vault the root is not among the
    // shown entries.
    ProtectWrapperPtr root = Child(pane, "<root>");
    enum Where { Container, InRoot, InSearch };
    // Adding needs a folder to add to, so it is off at the container. Rename needs exactly one
    // entry, and attribute needs that entry to be a folder or the vault. Search results leave copy
    // and cut on even with nothing selected, but not the move.
    struct Case {
        const char *what;
        Where where;
        V selected;
        bool vaultOnPasteboard, otherFiles;
        // add file, add folder, copy, cut, paste, rename, attribute, move
        std::array<bool, 8> on;
    } const cases[] = {
        {"the container, nothing selected", Container, {}, false, false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"the container, the vault selected",
         Container,
         {"<root>"},
         false,
         false,
         {0, 0, 0, 0, 0, 0, 1, 0}},
        {"the container, entries on the pasteboard",
         Container,
         {},
         true,
         false,
         {0, 0, 0, 0, 1, 0, 0, 0}},
        {"a folder, nothing selected", InRoot, {}, false, false, {1, 1, 0, 0, 0, 0, 0, 0}},
        {"a folder, one file", InRoot, {"f.txt"}, false, false, {1, 1, 1, 1, 0, 1, 0, 1}},
        {"a folder, one folder", InRoot, {"A"}, false, false, {1, 1, 1, 1, 0, 1, 1, 1}},
        {"a folder, two entries", InRoot, {"A", "f.txt"}, false, false, {1, 1, 1, 1, 0, 0, 0, 1}},
        {"opened with another program's files", InRoot, {}, false, true, {1, 1, 0, 0, 1, 0, 0, 0}},
        {"search results, the selection emptied",
         InSearch,
         {},
         false,
         false,
         {1, 1, 1, 1, 0, 0, 0, 0}},
        {"search results, one folder", InSearch, {"A"}, false, false, {1, 1, 1, 1, 0, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        // Brings the pane back to the container, whatever folder or search the previous row left
        // it in.
        pane.goRoot();
        pane.setPasteboard(c.vaultOnPasteboard, c.otherFiles);
        if (c.where != Container)
            pane.openFolder(root);
        if (c.where == InSearch) {
            ASSERT_TRUE(pane.startSearch("A"));
            // Searches the pane's own tree here, so the matches are already its own wrappers.
            pane.showSearchResults(XXDiskFileManager::searchFileWithKeyString("A", root));
        }
        std::vector<ProtectWrapperPtr> selected;
        // Names are looked up in what is shown by now, so "A" is the folder's entry in one row and
        // a search result in another. The selection is set after the moves, because moving clears
        // it.
        for (const std::string &name : c.selected)
            selected.push_back(Child(pane, name));
        pane.setSelection(selected);
        PaneEnabling e = pane.enabling();
        // The order has to match the columns of the table, since the two arrays are compared as a
        // whole.
        const std::array<bool, 8> got = {e.command[kCommandAddFile],
                                         e.command[kCommandAddFolder],
                                         e.command[kCommandCopy],
                                         e.command[kCommandCut],
                                         e.command[kCommandPaste],
                                         e.rename,
                                         e.attribute,
                                         e.moveToFolder};
        EXPECT_EQ(got, c.on) << c.what;
        // Menu items follow their buttons, a later row winning a shared item.
        auto items = e.menuItems();
        // Some items follow a button with a different name: selecteAll goes with the root command,
        // delete with cut, and saveFileTo with copy.
        EXPECT_EQ(items["addFile"], e.command[kCommandAddFile]) << c.what;
        EXPECT_EQ(items["createDir"], e.command[kCommandAddFolder]) << c.what;
        EXPECT_EQ(items["selecteAll"], e.command[kCommandRoot]) << c.what;
        EXPECT_EQ(items["delete"], e.command[kCommandCut]) << c.what;
        EXPECT_EQ(items["saveFileTo"], e.command[kCommandCopy]) << c.what;
        EXPECT_EQ(items["rename"], e.rename) << c.what;
        EXPECT_EQ(items["moveToDir"], e.moveToFolder) << c.what;
        EXPECT_EQ(e.buttons()["pasteBtn"], e.command[kCommandPaste]) << c.what;
    }
    // Back and forward turn copy and cut off: nothing is selected there.
    pane.goRoot();
    // Leaves the root with f.txt selected and comes back to the same folder, where the selection
    // must not return.
    pane.openFolder(root);
    pane.setSelection({Child(pane, "f.txt")});
    pane.goBack();
    pane.goForward();
    EXPECT_FALSE(pane.enabling().command[kCommandCopy]);
    EXPECT_TRUE(pane.selectedFiles().empty());
}

TEST(VaultPane, HeaderClicksToggleOneSharedSortType) {
    // Each column owns two types, up and down: 0 and 1 for name, 2 and 3 for date, 4 and 5 for
    // size. A click gives down if the last type was that column's up, and otherwise up, so date
    // after 0 gives 2. kNoColumn acts like the name column.
    const std::tuple<int, int, int> toggles[] = {
        {kNameColumn, 0, 1}, {kNameColumn, 1, 0}, {kNameColumn, 3, 0}, {kDateColumn, 2, 3},
        {kDateColumn, 3, 2}, {kDateColumn, 0, 2}, {kSizeColumn, 4, 5}, {kSizeColumn, 5, 4},
        {kSizeColumn, 1, 4}, {kNoColumn, 0, 1},   {kNoColumn, 4, 0},
    };
    for (const auto &[column, last, next] : toggles)
        EXPECT_EQ(HeaderSortState::nextSortType(column, last), next) << column << " after " << last;

    HeaderSortState headers;
    VaultPaneModel one(headers), other(headers);
    one.loadTree(Tree());
    other.loadTree(Tree());
    one.openFolder(Child(one, "<root>"));
    // The last type is shared, but each pane sorts by its own. In the third row the other pane
    // clicks size after type 5 and gets 4, not 5 again, while the first pane's list stays as it
    // was. For the date row, Add sets no dates, so the files do not differ there.
    struct Case {
        VaultPaneModel *pane;
        int column;
        int type;
        V shown; // of the first pane
    } const cases[] = {
        // Folders (all of size 0) keep their order, before every file.
        {&one, kSizeColumn, kSortSizeUp, {"A", "B", "g.txt", "f.txt"}},
        {&one, kSizeColumn, kSortSizeDown, {"A", "B", "f.txt", "g.txt"}},
        {&other, kSizeColumn, kSortSizeUp, {"A", "B", "f.txt", "g.txt"}}, // shared last type
        {&one, kDateColumn, kSortDateUp, {"A", "B", "f.txt", "g.txt"}},
        {&one, kNameColumn, kSortNameUp, {"A", "B", "f.txt", "g.txt"}},
        {&one, kNameColumn, kSortNameDown, {"B", "A", "g.txt", "f.txt"}},
        {&one, kNoColumn, kSortNameUp, {"A", "B", "f.txt", "g.txt"}},
    };
    for (const Case &c : cases) {
        c.pane->clickHeader(c.column);
        EXPECT_EQ(c.pane->sortType(), c.type);
        EXPECT_EQ(headers.lastType(), c.type);
        EXPECT_EQ(Shown(one), c.shown) << "type " << c.type;
    }
    // A folder opened is sorted by the pane's type.
    one.clickHeader(kNameColumn); // down
    // The folder is left and entered again, so the order checked below comes from opening it and
    // not from the click.
    one.goRoot();
    one.openFolder(Child(one, "<root>"));
    EXPECT_EQ(Shown(one), (V{"B", "A", "g.txt", "f.txt"}));
}

TEST(VaultPane, SearchResultsShowInPlaceOfTheFolder) {
    HeaderSortState headers;
    VaultPaneModel pane(headers);
    // Kept by the test so that the pane's wrappers can be compared with this tree by pointer.
    ProtectWrapperPtr tree = Tree();
    pane.loadTree(tree);
    pane.openFolder(Child(pane, "<root>"));
    EXPECT_FALSE(pane.startSearch("")) << "an empty text starts nothing";
    EXPECT_FALSE(pane.searchCancelShown());
    ASSERT_TRUE(pane.startSearch("A"));
    EXPECT_TRUE(pane.searchCancelShown());
    // The manager's matches come from a copy: the pane shows its own wrappers.
    ProtectWrapperPtr copy = copyTree(*tree);
    pane.showSearchResults(
        XXDiskFileManager::searchFileWithKeyString("A", copy->allSubFileArray[0]));
    EXPECT_TRUE(pane.isDisplaySrarchResult());
    EXPECT_EQ(Shown(pane), (V{"A", "A1"}));
    // The result shown must be the wrapper from the loaded tree, found by its path, and not the
    // equal one in the copy.
    ProtectWrapperPtr a = findProtectWrapper(tree, "/A", true);
    EXPECT_EQ(pane.shownEntries()[0], a);
    // Showing a result must not move it under another parent, or paths and navigation in the tree
    // would break.
    EXPECT_EQ(a->parentWrapper.lock(), tree->allSubFileArray[0]) << "its folder stays";
    EXPECT_EQ(pane.searchResultWrapperContainer().size(), 1u);
    // A new sort state starts at name up, so the first click on the name gives down, and A1 comes
    // before A.
    pane.clickHeader(kNameColumn); // down: the results are sorted too
    EXPECT_EQ(Shown(pane), (V{"A1", "A"}));
    // Opening a folder among them enters it, ends the display, empties the field.
    ASSERT_TRUE(pane.openFolder(a));
    EXPECT_FALSE(pane.isDisplaySrarchResult());
    EXPECT_EQ(pane.searchText(), "");
    EXPECT_EQ(History(pane), (V{"<c>", "<root>", "A"}));
    EXPECT_EQ(Shown(pane), (V{"A1", "x.txt"}));
    // Back ends a display too; the cancel button empties everything.
    ASSERT_TRUE(pane.startSearch("t"));
    pane.showSearchResults(
        XXDiskFileManager::searchFileWithKeyString("t", findProtectWrapper(tree, "/", true)));
    EXPECT_EQ(Shown(pane), (V{"x.txt", "g.txt", "f.txt"})) << "in the order the header chose";
    // Going back ends the display but keeps the typed text "t", unlike opening a folder, which
    // empties it.
    pane.goBack();
    EXPECT_FALSE(pane.isDisplaySrarchResult());
    EXPECT_EQ(pane.searchText(), "t");
    pane.cancelSearch();
    EXPECT_EQ(pane.searchText(), "");
    EXPECT_FALSE(pane.searchCancelShown());
    EXPECT_TRUE(pane.searchResultWrapperContainer().empty());
}

// After a rename or a removal the manager hands back a new copy; the pane
// finds its history, selection and results again in it.
TEST(VaultPane, ATreeHandedBackAfterAChange) {
    VaultPaneModel pane;
    ProtectWrapperPtr tree = Tree();
    pane.loadTree(tree);
    pane.openFolder(Child(pane, "<root>"));
    pane.openFolder(Child(pane, "A"));
    pane.openFolder(Child(pane, "A1"));
    // Leaves a folder ahead of the current one, so the test covers entries on both sides of the
    // position.
    pane.goBack(); // at A, A1 ahead
    pane.setSelection({Child(pane, "x.txt")});

    ProtectWrapperPtr renamed = copyTree(*tree);
    ProtectWrapperPtr a = findProtectWrapper(renamed, "/A", true);
    a->fileName = "Z";
    // The new name alone does not reach the entries below, which store their folder's path as
    // text. This rewrites them, so x.txt is found as "/Z/x.txt".
    XXDiskFileManager::wrapperChangeSubFilePath(*a);
    // The manager's copy comes in its own order.
    auto &top = findProtectWrapper(renamed, "/", true)->allSubFileArray;
    std::reverse(top.begin(), top.end());
    // The two paths let the pane translate what it remembers: A1 was "/A/A1" and is now looked up
    // as "/Z/A1". Without them the old paths would lead nowhere in the new tree.
    pane.replaceTree(renamed, "/A", "/Z");
    EXPECT_EQ(History(pane), (V{"<c>", "<root>", "Z", "A1"}));
    V back;
    for (const auto &w : pane.historyShowWrappers()[1]->allSubFileArray)
        back.push_back(Label(w));
    EXPECT_EQ(back, (V{"B", "Z", "f.txt", "g.txt"})) << "a folder to go back to is sorted too";
    // The current folder must be the new tree's wrapper; one from the old tree would no longer
    // follow later changes.
    EXPECT_EQ(pane.currentProtectFileWrapper(), a);
    EXPECT_EQ(pane.currentFolderPath(), "/Z");
    ASSERT_EQ(pane.selectedFiles().size(), 1u);
    EXPECT_EQ(pane.selectedFiles()[0]->fullPath(), "/Z/x.txt");

    ProtectWrapperPtr removed = copyTree(*renamed);
    ProtectWrapperPtr root = findProtectWrapper(removed, "/", true);
    root->removeChild(findProtectWrapper(removed, "/Z", true));
    // No paths are given, as nothing was renamed. Z and A1 are not found in this tree and leave
    // the history, and the selected x.txt goes with them.
    pane.replaceTree(removed);
    EXPECT_EQ(History(pane), (V{"<c>", "<root>"}));
    EXPECT_EQ(pane.currentProtectFileWrapper(), root) << "the nearest folder before it";
    EXPECT_TRUE(pane.selectedFiles().empty());
    // The wrapper called root here is the container that was handed in, one level above the
    // vault's own root.
    EXPECT_EQ(pane.rootProtectFileWrapper(), removed);
}

} // namespace
} // namespace mac
