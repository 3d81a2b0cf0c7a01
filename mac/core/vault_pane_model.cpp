/*
 * Keeps the state of a folder browser over one wrapper tree: the visited folders with a position
 * among them, the selection, the sort type and a result list that can stand in for the shown
 * folder's children. loadTree() or replaceTree() supplies the tree, moves go through show(), and
 * enabling() works out the button and menu states afresh from the fields on each call. The
 * wrappers held belong to that tree, so when the tree is replaced findAgain() looks them up by
 * path. No locking is done here, so calls must not overlap.
 */
#include "vault_pane_model.h"

namespace mac {

namespace {

// shownEntries() returns a reference, so with no folder shown it needs an empty vector that
// outlives the call.
const std::vector<ProtectWrapperPtr> kNothing;

// path with from replaced by to when path is from or lies below it.
std::string Renamed(const std::string &path, const std::string &from, const std::string &to) {
    if (from.empty() || path.compare(0, from.size(), from) != 0)
        return path;
    // A matching prefix is not enough, the next character must end a path part: with from "/a/b"
    // and to "/a/c", "/a/b/x" becomes "/a/c/x" but "/a/bc" stays. The size test comes first so the
    // index is only used when a character follows.
    if (path.size() == from.size() || path[from.size()] == '/')
        return to + path.substr(from.size());
    return path;
}

} // namespace

std::map<std::string, bool> PaneEnabling::menuItems() const {
    std::map<std::string, bool> items;
    // Later rows overwrite earlier ones: "create" first gets the state of kCommandRoot and ends
    // with that of kCommandAddFolder, and "delete" ends with that of kCommandCut.
    for (const PaneCommandRow &row : kPaneCommandRows)
        for (const char *item : row.menuItems)
            if (item)
                items[item] = command[row.index];
    items[kMenuRename] = rename;
    items[kMenuAttribute] = attribute;
    items[kMenuMoveToFolder] = moveToFolder;
    return items;
}

std::map<std::string, bool> PaneEnabling::buttons() const {
    std::map<std::string, bool> out;
    for (const PaneCommandRow &row : kPaneCommandRows)
        out[row.button] = command[row.index];
    return out;
}

HeaderSortState &HeaderSortState::shared() {
    static HeaderSortState state;
    return state;
}

int HeaderSortState::nextSortType(int column, int lastType) {
    switch (column) {
    case kDateColumn:
        return lastType == kSortDateUp ? kSortDateDown : kSortDateUp;
    case kSizeColumn:
        return lastType == kSortSizeUp ? kSortSizeDown : kSortSizeUp;
    default: // the name column, and a click beside every column
        return lastType == kSortNameUp ? kSortNameDown : kSortNameUp;
    }
}

// last_ is common to the panes that share this object: after a date click in one gave kSortDateUp,
// a date click in another gives kSortDateDown.
int HeaderSortState::click(int column) {
    last_ = nextSortType(column, last_);
    return last_;
}

VaultPaneModel::VaultPaneModel(HeaderSortState &headers) : headers_(headers) {}

// The sort type and the pasteboard flags outlive the tree. The new tree is not sorted here.
void VaultPaneModel::loadTree(const ProtectWrapperPtr &container) {
    container_ = container;
    history_.assign(1, container);
    index_ = 0;
    selected_.clear();
    selectionChangedInSearch_ = false;
    lastMoveOpened_ = false;
    displaySearch_ = false;
    searchContainer_.clear();
}

ProtectWrapperPtr VaultPaneModel::findAgain(const ProtectWrapperPtr &old, const std::string &from,
                                            const std::string &to) const {
    if (!old)
        return nullptr;
    // The container is recognised by its flag, not by its path, so a rename never affects it.
    if (old->isRootContainerWrapper)
        return container_;
    return findProtectWrapper(container_, Renamed(old->fullPath(), from, to), old->isDirectory);
}

void VaultPaneModel::replaceTree(const ProtectWrapperPtr &container, const std::string &renamedFrom,
                                 const std::string &renamedTo) {
    std::vector<ProtectWrapperPtr> oldHistory = std::move(history_);
    size_t oldIndex = index_;
    // Set before the loops, because findAgain() searches container_.
    container_ = container;
    history_.clear();
    index_ = 0;
    for (size_t i = 0; i < oldHistory.size(); ++i) {
        ProtectWrapperPtr again = findAgain(oldHistory[i], renamedFrom, renamedTo);
        if (!again)
            continue;
        // With four entries, the third shown and now gone, index_ stops at 1, the second. The
        // fourth is still appended, so it can be reached by going forward.
        if (i <= oldIndex) // the shown folder, or the nearest one before it
            index_ = history_.size();
        history_.push_back(again);
    }
    if (history_.empty())
        history_.push_back(container_);
    std::vector<ProtectWrapperPtr> selected;
    for (const ProtectWrapperPtr &w : selected_)
        if (ProtectWrapperPtr again = findAgain(w, renamedFrom, renamedTo))
            selected.push_back(again);
    selected_ = std::move(selected);
    // Only the list inside the results' wrapper is exchanged. displaySearch_ is untouched, so
    // results on screen stay there, less the matches that are gone.
    if (!searchContainer_.empty()) {
        std::vector<ProtectWrapperPtr> found;
        for (const ProtectWrapperPtr &w : searchContainer_.front()->allSubFileArray)
            if (ProtectWrapperPtr again = findAgain(w, renamedFrom, renamedTo))
                found.push_back(again);
        searchContainer_.front()->allSubFileArray = std::move(found);
    }
    // The copy comes in the manager's order; every folder the history
    // holds was shown sorted, and going back shows it so again.
    for (const ProtectWrapperPtr &folder : history_)
        folder->sortFilesWithType(sortType_);
}

// The reference points into history_, so it must not be kept across a call that changes the
// history. It is a null pointer before a tree is loaded.
const ProtectWrapperPtr &VaultPaneModel::currentProtectFileWrapper() const {
    static const ProtectWrapperPtr none;
    return history_.empty() ? none : history_[index_];
}

bool VaultPaneModel::isEnterUSB() const {
    const ProtectWrapperPtr &shown = currentProtectFileWrapper();
    return shown && !shown->isRootContainerWrapper;
}

std::string VaultPaneModel::currentFolderPath() const {
    const ProtectWrapperPtr &shown = currentProtectFileWrapper();
    return shown ? shown->fullPath() : std::string("/");
}

std::string VaultPaneModel::folderPathForCalls() const {
    const ProtectWrapperPtr &shown = currentProtectFileWrapper();
    if (!shown || shown->isRootWrapper || shown->isRootContainerWrapper)
        return std::string();
    return shown->fullPath();
}

const std::vector<ProtectWrapperPtr> &VaultPaneModel::shownEntries() const {
    if (displaySearch_ && !searchContainer_.empty())
        return searchContainer_.front()->allSubFileArray;
    const ProtectWrapperPtr &shown = currentProtectFileWrapper();
    return shown ? shown->allSubFileArray : kNothing;
}

// The common end of every move. opened is true for openFolder() alone and feeds the paste rule in
// enabling(). The results stay in searchContainer_, they just stop being shown.
void VaultPaneModel::show(size_t index, bool opened) {
    index_ = index;
    displaySearch_ = false;
    selected_.clear();
    selectionChangedInSearch_ = false;
    lastMoveOpened_ = opened;
}

bool VaultPaneModel::openFolder(const ProtectWrapperPtr &folder) {
    if (!folder || !folder->isDirectory || history_.empty())
        return false;
    history_.resize(index_ + 1);
    // Appended before show() empties the selection, since folder may be a reference to one of the
    // selected entries.
    history_.push_back(folder);
    show(history_.size() - 1, true);
    searchText_.clear();
    cancelShown_ = false;
    sortShown();
    return true;
}

void VaultPaneModel::goBack() {
    // At the first entry show() still runs, so the selection and the search display are cleared
    // even though the folder stays the same.
    if (!history_.empty())
        show(index_ == 0 ? 0 : index_ - 1, false);
}

void VaultPaneModel::goForward() {
    if (!history_.empty())
        show(index_ + 1 < history_.size() ? index_ + 1 : history_.size() - 1, false);
}

void VaultPaneModel::goRoot() {
    if (!container_)
        return;
    // The forward entries go too, so neither back nor forward is possible afterwards.
    history_.assign(1, container_);
    show(0, false);
}

void VaultPaneModel::setSelection(std::vector<ProtectWrapperPtr> selected) {
    selected_ = std::move(selected);
    // Set by any call during a search, even one with an empty selection, until the next move, new
    // results or a new tree.
    if (displaySearch_)
        selectionChangedInSearch_ = true;
}

void VaultPaneModel::setPasteboard(bool holdsVaultEntries, bool holdsOtherProgramFiles) {
    pasteVault_ = holdsVaultEntries;
    pasteOther_ = holdsOtherProgramFiles;
}

PaneEnabling VaultPaneModel::enabling() const {
    PaneEnabling e;
    const bool notFirst = index_ > 0;
    e.command[kCommandBack] = notFirst;
    // With three entries and index_ 1, back, forward and root are all on; with index_ 2, forward
    // is off because 2 + 1 is not below 3.
    e.command[kCommandForward] = history_.size() > 1 && index_ + 1 < history_.size();
    e.command[kCommandRoot] = notFirst;
    e.command[kCommandAddFile] = e.command[kCommandAddFolder] = isEnterUSB();
    // Vault entries can be pasted whenever present, files of another program only while the last
    // move was opening a folder. Back, forward and root switch that off.
    e.command[kCommandPaste] = pasteVault_ || (lastMoveOpened_ && pasteOther_);
    const bool copyCut =
        (isEnterUSB() && !selected_.empty()) || (displaySearch_ && selectionChangedInSearch_);
    e.command[kCommandCopy] = e.command[kCommandCut] = copyCut;
    // The vault itself (the container's one item) is neither renamed nor
    // moved; its attributes may show.
    bool holdsRoot = false;
    for (const ProtectWrapperPtr &w : selected_)
        holdsRoot = holdsRoot || w->isRootWrapper || w->isRootContainerWrapper;
    e.moveToFolder = !selected_.empty() && !holdsRoot;
    e.rename = selected_.size() == 1 && !holdsRoot;
    e.attribute = selected_.size() == 1 && selected_.front()->isDirectory;
    return e;
}

void VaultPaneModel::sortShown() {
    const ProtectWrapperPtr &shown = currentProtectFileWrapper();
    if (shown)
        shown->sortFilesWithType(sortType_);
}

void VaultPaneModel::clickHeader(int column) {
    sortType_ = headers_.click(column);
    sortShown();
    // The results are sorted even while hidden; the container holds either nothing or one wrapper.
    if (searchContainer_.size() == 1)
        searchContainer_.front()->sortFilesWithType(sortType_);
}

bool VaultPaneModel::startSearch(const std::string &text) {
    if (text.empty())
        return false;
    searchText_ = text;
    // Only the field changes here. The view switches when showSearchResults() is called.
    cancelShown_ = true;
    return true;
}

void VaultPaneModel::showSearchResults(const std::vector<ProtectWrapperPtr> &found) {
    ProtectWrapperPtr results = XXProtectFileWrapper::make();
    results->isDirectory = true;
    results->setIconName(kFolderIconName);
    for (const ProtectWrapperPtr &w : found) {
        // An empty from means no rename, so the path is looked up as it is; a match this tree
        // lacks is left out.
        ProtectWrapperPtr own = findAgain(w, {}, {});
        // Not put in with addChild: the results' folder is not their folder.
        if (own)
            results->allSubFileArray.push_back(own);
    }
    searchContainer_.assign(1, results);
    displaySearch_ = true;
    selected_.clear();
    selectionChangedInSearch_ = false;
}

void VaultPaneModel::cancelSearch() {
    searchText_.clear();
    cancelShown_ = false;
    searchContainer_.clear();
    displaySearch_ = false;
}

} // namespace mac
