// The vault pane without widgets: which folder is shown and the history of
// folders visited (a browser's: open, back, forward, root), the selection,
// which toolbar buttons and menu items are on, the sort type the detail
// list's headers choose, and the search results shown in place of a
// folder.
//
// The pane works on the window's own copy of the vault tree (a
// VaultTreeCopy of the disk file manager): loadTree takes a tree loaded
// anew, replaceTree the copy a change hands back, in which the history,
// the selection and the search results are found again by path.
//
// Invariants: the history is never empty once a tree is loaded, its first
// entry is where the last root started it, and historyIndex() is the
// shown folder's place in it. Search results are the pane tree's own
// wrappers, held by a folder wrapper of their own that is not their
// folder (their parentWrapper is left as it is).
#ifndef MAC_CORE_VAULT_PANE_MODEL_H
#define MAC_CORE_VAULT_PANE_MODEL_H

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "protect_file_wrapper.h"

namespace mac {

// The toolbar buttons and their menu items, switched together by index.
enum PaneCommand : int {
    kCommandBack = 0,
    kCommandForward = 1,
    kCommandRoot = 2,
    kCommandAddFile = 3,
    kCommandAddFolder = 4,
    kCommandCopy = 5,
    kCommandCut = 6,
    kCommandPaste = 7,
};
inline constexpr int kPaneCommandCount = 8;

struct PaneCommandRow {
    PaneCommand index;
    const char *button;       // the main page's field
    const char *menuItems[4]; // menu identifiers, nullptr after the last
};
// In index order; an item two rows name takes the state of the later one.
inline constexpr PaneCommandRow kPaneCommandRows[kPaneCommandCount] = {
    {kCommandBack, "goBackBtn", {}},
    {kCommandForward, "goPreviousBtn", {}},
    {kCommandRoot, "goRootBtn", {"create", "createDir", "addFile", "selecteAll"}},
    {kCommandAddFile, "addFileBtn", {"addFile"}},
    {kCommandAddFolder, "addFolderBtn", {"create", "createDir"}},
    {kCommandCopy, "myCopyBtn", {"saveFileTo", "copy", "delete"}},
    {kCommandCut, "cutBtn", {"cut", "delete"}},
    {kCommandPaste, "pasteBtn", {"paste"}},
};
// The menu items that follow the selection alone.
inline constexpr const char *kMenuRename = "rename";
inline constexpr const char *kMenuAttribute = "attribute";
inline constexpr const char *kMenuMoveToFolder = "moveToDir";

struct PaneEnabling {
    std::array<bool, kPaneCommandCount> command{};
    bool rename = false;
    bool attribute = false;
    bool moveToFolder = false;
    // Every menu item named above, with its state.
    std::map<std::string, bool> menuItems() const;
    // The toolbar buttons by field name.
    std::map<std::string, bool> buttons() const;
};

// The detail list's columns, as a header click names them.
enum SortColumn : int {
    kNoColumn = -1, // a click beside every column: counts as the first
    kNameColumn = 0,
    kDateColumn = 1,
    kSizeColumn = 2,
};

// The last sort type a header chose, one for every header of the process
// (0 at start).
class HeaderSortState {
  public:
    static HeaderSortState &shared();
    // name: 1 after 0, else 0; date: 3 after 2, else 2; size: 5 after 4,
    // else 4.
    static int nextSortType(int column, int lastType);
    // Picks, stores and returns the type of a click on column.
    int click(int column);
    int lastType() const { return last_; }

  private:
    int last_ = kSortNameUp;
};

class VaultPaneModel {
  public:
    explicit VaultPaneModel(HeaderSortState &headers = HeaderSortState::shared());

    // A tree loaded anew: history, shown folder and selection start at the
    // container; no search results are shown.
    void loadTree(const ProtectWrapperPtr &container);
    // The tree as a change left it. What the pane held is found again by
    // full path; an entry at or below renamedFrom is looked for under
    // renamedTo. History entries no longer there are dropped; the shown
    // folder, when gone, becomes the nearest entry before it that is still
    // there. Every folder of the history is sorted by the pane's sort
    // type.
    void replaceTree(const ProtectWrapperPtr &container, const std::string &renamedFrom = {},
                     const std::string &renamedTo = {});

    const ProtectWrapperPtr &rootProtectFileWrapper() const { return container_; }
    const ProtectWrapperPtr &currentProtectFileWrapper() const;
    const std::vector<ProtectWrapperPtr> &historyShowWrappers() const { return history_; }
    size_t historyIndex() const { return index_; }
    // The pane shows a folder of the vault (not the container).
    bool isEnterUSB() const;
    // "/" for the root, else the shown folder's full path.
    std::string currentFolderPath() const;
    // The path the manager's calls take for the shown folder: "" for the
    // root (and the container), else its full path.
    std::string folderPathForCalls() const;
    // What the views list: the search results while they are shown, else
    // the shown folder's children.
    const std::vector<ProtectWrapperPtr> &shownEntries() const;

    // Opening a folder drops the history after the shown folder, appends
    // it, shows it sorted by the sort type, empties the selection and the
    // search field. false (nothing changes) for a file or nothing: the
    // window opens a file itself. Back and forward move within the
    // history (staying at its ends); root starts it again with the
    // container. Each ends the search display and empties the selection.
    bool openFolder(const ProtectWrapperPtr &folder);
    void goBack();
    void goForward();
    void goRoot();

    void setSelection(std::vector<ProtectWrapperPtr> selected);
    const std::vector<ProtectWrapperPtr> &selectedFiles() const { return selected_; }
    // What the pasteboard holds: the program's vault entries (a non-empty
    // "protectArea.to.protectArea" array), and file names of another
    // program with an item carrying "public.file-url" among more than one
    // type.
    void setPasteboard(bool holdsVaultEntries, bool holdsOtherProgramFiles);
    PaneEnabling enabling() const;

    int sortType() const { return sortType_; }
    // A header click: the type from the shared header state; the shown
    // folder is sorted by it, and the search results' folder too.
    void clickHeader(int column);

    // A search typed: false for an empty text (nothing starts); otherwise
    // the text is kept and the field's cancel button shows. The window then
    // asks the manager for searchFileWithKeyString(text,
    // folderPathForCalls()).
    bool startSearch(const std::string &text);
    // The matches the manager found (of its copy): each found again in the
    // pane's tree by path, held by a new folder wrapper, the only element
    // of searchResultWrapperContainer(); the results are then shown.
    void showSearchResults(const std::vector<ProtectWrapperPtr> &found);
    // The cancel button: field emptied, button hidden, results emptied,
    // search display ended.
    void cancelSearch();
    bool isDisplaySrarchResult() const { return displaySearch_; }
    const std::string &searchText() const { return searchText_; }
    bool searchCancelShown() const { return cancelShown_; }
    const std::vector<ProtectWrapperPtr> &searchResultWrapperContainer() const {
        return searchContainer_;
    }

  private:
    void show(size_t index, bool opened);
    void sortShown();
    ProtectWrapperPtr findAgain(const ProtectWrapperPtr &old, const std::string &from,
                                const std::string &to) const;

    HeaderSortState &headers_;
    ProtectWrapperPtr container_;
    std::vector<ProtectWrapperPtr> history_;
    size_t index_ = 0;
    std::vector<ProtectWrapperPtr> selected_;
    bool selectionChangedInSearch_ = false;
    bool pasteVault_ = false, pasteOther_ = false;
    bool lastMoveOpened_ = false;
    int sortType_ = kSortNameUp;
    std::string searchText_;
    bool cancelShown_ = false;
    bool displaySearch_ = false;
    std::vector<ProtectWrapperPtr> searchContainer_;
};

} // namespace mac

#endif
