#include "win/ui/vault_pane.h"

#include "app/paths.h"
#include "app/side.h"
#include "app/side_tree.h"
#include "app/transfer_job.h"
#include "platform/ui/strings.h"
#include "win/app/typed_names.h"
#include "win/app/vault_edits.h"
#include "win/ui/message_wnd.h"
#include "win/ui/name_wnd.h"
#include "win/ui/select_wnds.h"
#include "win/ui/strings/string_ids.h"

using namespace app;
using namespace winapp;
using namespace vui;

namespace vui {

using namespace ui;

CVaultPane::CVaultPane(CBaseDuilibWnd &window, CPaintManager &pm, CVaultListUI &list)
    : window_(window), list_(list) {
    btnBack_ = Need<CButtonUI>(pm, "btnBack");
    btnNext_ = Need<CButtonUI>(pm, "btnNext");
    btnHome_ = Need<CButtonUI>(pm, "btnHome");
    btnAddFile_ = Need<CButtonUI>(pm, "btnAddFile");
    btnNewFolder_ = Need<CButtonUI>(pm, "btnNewFolder");
    btnCopy_ = Need<CButtonUI>(pm, "btnCopy");
    btnCut_ = Need<CButtonUI>(pm, "btnCut");
    edtSearch_ = Need<CEditUI>(pm, "edtSearch");
}

// ===========================================================================
// Toolbar
// ===========================================================================

void CVaultPane::UpdateNavigation() {
    VaultNavigation &nav = list_.Navigation();
    btnBack_->SetEnabled(nav.BackEnabled());
    btnHome_->SetEnabled(nav.HomeEnabled());
    btnNext_->SetEnabled(nav.NextEnabled());
}

void CVaultPane::OnListChanged() {
    bool inFolder = !list_.InHome();
    btnAddFile_->SetEnabled(inFolder);
    btnNewFolder_->SetEnabled(inFolder);
    btnCopy_->SetEnabled(inFolder && list_.HasSelection());
    // Reads the state just given to Copy, so this line has to come after it.
    btnCut_->SetEnabled(btnCopy_->IsEnabled());
    UpdateNavigation();
}

void CVaultPane::OnFolderChanged() {
    UpdateNavigation();
}

bool CVaultPane::Notify(TNotify &msg, bool searchPlaceholder) {
    if (msg.type == notify::kTextChanged && msg.sender == edtSearch_) {
        // The placeholder is not a search term, and the home view is not searched; the
        // notification counts as handled either way.
        if (!searchPlaceholder && !list_.InHome())
            list_.Search(edtSearch_->GetText());
        return true;
    }
    if (msg.type != notify::kClick)
        return false;
    if (msg.sender == btnBack_)
        list_.Back();
    else if (msg.sender == btnNext_)
        list_.Next();
    else if (msg.sender == btnHome_)
        list_.Home();
    else
        return false;
    UpdateNavigation();
    return true;
}

// ===========================================================================
// New folder, rename
// ===========================================================================

// A refusal is told with its reason (a full drive: the user can free space).
void CVaultPane::TellEditResult(int message) {
    if (message == kMsgNameInvalid)
        ShowMessageWarningId(&window_, message);
    else if (message != 0)
        ShowMessageErrorId(&window_, message);
}

void CVaultPane::NewFolder() {
    if (list_.InHome())
        return;
    std::string name;
    if (!AskForName(&window_, strings::kAskFolderName, &name))
        return;
    int message = MakeVaultFolder(list_.CurrentFolder(), name);
    TellEditResult(message);
    if (message != 0)
        return;
    list_.ShowFolder(true);
    list_.SelectByName(name);
    OnListChanged();
}

void CVaultPane::Rename() {
    if (list_.InHome() || list_.CountSelected() != 1)
        return;
    FileEntry item = *list_.SelectedEntries().front();
    std::string typed;
    if (!AskForName(&window_, strings::kAskNewName, &typed))
        return;
    std::string name;
    int message = RenameVaultItem(item, typed, &name);
    TellEditResult(message);
    if (message != 0)
        return;
    list_.ShowFolder(true);
    list_.SelectByName(name);
    OnListChanged();
}

// ===========================================================================
// The transfers' choices
// ===========================================================================

std::string CVaultPane::RowBeforeSelection() const {
    const auto &rows = list_.Rows();
    // A first selected row at index 0 or 1 gives an empty name; at index 3 the name of row 2 is
    // returned.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->selected)
            return i >= 2 ? rows[i - 1]->name : std::string();
    return {};
}

bool CVaultPane::ChooseAdd(PaneTransfer *job) {
    if (list_.InHome())
        return false;
    std::vector<std::string> chosen;
    // *job is reset after this check, so a cancelled choice leaves the caller's job as it was.
    if (!ChooseComputerItems(&window_, kSelectForAdd, &chosen) || chosen.empty())
        return false;
    *job = {};
    job->sources = std::move(chosen);
    job->sourcesOnComputer = true;
    job->destination = list_.CurrentFolder();
    job->destinationOnComputer = false;
    // Taken from job->sources, because chosen has been moved from by now.
    job->selectAfter = LastPathName(job->sources.front());
    return true;
}

bool CVaultPane::ChooseSaveTo(PaneTransfer *job) {
    std::vector<FileEntry *> selected = list_.SelectedEntries();
    if (list_.InHome() || selected.empty())
        return false;
    std::vector<std::string> folder;
    if (!ChooseComputerItems(&window_, kSelectForSave, &folder) || folder.size() != 1)
        return false;
    *job = {};
    for (FileEntry *e : selected)
        job->sources.push_back(e->fullPath);
    // selectAfter stays empty after the reset, so AfterTransfer selects no row by name.
    job->sourcesOnComputer = false;
    job->destination = folder.front();
    job->destinationOnComputer = true;
    return true;
}

bool CVaultPane::ChooseMoveTo(PaneTransfer *job) {
    std::vector<FileEntry *> selected = list_.SelectedEntries();
    if (list_.InHome() || selected.empty())
        return false;
    std::string dest;
    if (!ChooseVaultFolder(&window_, &dest))
        return false;
    *job = {};
    job->mode = PaneTransfer::Mode::Move;
    job->sourcesOnComputer = job->destinationOnComputer = false;
    job->destination = dest.empty() ? "/" : dest;
    // With destination "/a/b", the item "/a" is left out because the destination lies below it,
    // and "/a/b/c.txt" because its parent is the destination. "/a/x.txt" is kept: its parent "/a"
    // is not at or below "/a/b".
    for (FileEntry *e : selected) {
        // Into itself, below itself, or where it already is: left out.
        if (IsPathAtOrBelow(job->destination, e->fullPath, true))
            continue;
        std::string parent = PathParent(e->fullPath);
        // Two paths that are each at or below the other are the same folder. An empty parent is
        // read as "/", matching how an empty destination was stored above.
        if (IsPathAtOrBelow(parent.empty() ? "/" : parent, job->destination, true) &&
            IsPathAtOrBelow(job->destination, parent.empty() ? "/" : parent, true))
            continue;
        job->sources.push_back(e->fullPath);
    }
    job->selectAfter = RowBeforeSelection();
    // When all items were left out the result is false, although *job has already been filled in
    // by then.
    return !job->sources.empty();
}

bool CVaultPane::ChooseDelete(PaneTransfer *job) {
    if (list_.InHome())
        return false;
    std::vector<FileEntry *> selected = list_.SelectedEntries();
    if (selected.empty()) {
        ShowMessageWarningId(&window_, strings::kNothingToDelete);
        return false;
    }
    if (ShowMessageQuestion(&window_, LoadUiString(strings::kProductName),
                            LoadUiString(strings::kDeleteQuestion), LoadUiString(strings::kConfirm),
                            LoadUiString(strings::kCancel)) != IDOK)
        return false;
    *job = {};
    job->mode = PaneTransfer::Mode::Delete;
    job->sourcesOnComputer = job->destinationOnComputer = false;
    for (FileEntry *e : selected)
        job->sources.push_back(e->fullPath);
    job->selectAfter = RowBeforeSelection();
    return true;
}

void CVaultPane::AfterTransfer(const PaneTransfer &job) {
    // Existence is checked source by source, so a job that stopped halfway drops just the paths
    // that are gone, and a save to the computer drops none that remain. This comes before the home
    // check, so the navigation is updated in the home view too.
    if (!job.sourcesOnComputer)
        for (const std::string &source : job.sources)
            if (!SideExists({source, false})) // moved or deleted
                list_.Navigation().Forget(source);
    if (list_.InHome())
        return;
    list_.ShowFolder(true);
    if (!job.selectAfter.empty())
        list_.SelectByName(job.selectAfter);
    OnListChanged();
}

} // namespace vui
