// The vault half of the operate page: its list, the toolbar above it
// (Back, Next, Home, Add File, New Folder, Copy, Cut, Paste), the search
// field, and the commands that act on the vault pane without a transfer:
// new folder, rename. Add, save to, move to folder and delete choose their
// items and destination here and hand them to the main window's transfer
// entry point, which runs them as jobs and then calls AfterTransfer.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/base_wnd.h"
#include "platform/ui/edit.h"
#include "win/ui/file_list.h"
#include "win/ui/lookup.h"

namespace vui {

// What a transfer command hands on: its items, where they go, and how.
struct PaneTransfer {
    enum class Mode { Copy, Move, Delete };
    Mode mode = Mode::Copy;
    std::vector<std::string> sources;
    bool sourcesOnComputer = true;
    std::string destination; // none for a delete
    bool destinationOnComputer = false;
    // The row selected once the job ended: the first item added, or the
    // one before the first item that left the folder ("" none).
    std::string selectAfter;
};

class CVaultPane {
  public:
    // Looks up the toolbar; `list` is the list the skin built.
    CVaultPane(ui::CBaseDuilibWnd &window, ui::CPaintManager &pm, CVaultListUI &list);

    CVaultListUI &List() { return list_; }
    void ShowHome() { list_.ShowHome(); }
    // The toolbar follows the list (MsgVaultListChanged, MsgVaultFolderChanged).
    void OnListChanged();
    void OnFolderChanged();
    // Toolbar clicks and the search field; true when the notification was ours.
    bool Notify(ui::TNotify &msg, bool searchPlaceholder);

    void NewFolder();
    void Rename();
    // Choose the items and the destination; the transfer itself is the
    // caller's (nothing is returned when the user cancelled). A delete asks
    // for confirmation first.
    bool ChooseAdd(PaneTransfer *job);
    bool ChooseSaveTo(PaneTransfer *job);
    bool ChooseMoveTo(PaneTransfer *job);
    bool ChooseDelete(PaneTransfer *job);
    // Lists the folder again after job ended (whatever it managed to do).
    void AfterTransfer(const PaneTransfer &job);

  private:
    void UpdateNavigation();
    // The row before the first selected one, when that is not the first
    // row: it keeps the place in the list once the selection is gone.
    std::string RowBeforeSelection() const;
    // Shows the message of a new folder or a rename (0: none).
    void TellEditResult(int message);

    ui::CBaseDuilibWnd &window_;
    CVaultListUI &list_;
    ui::CButtonUI *btnBack_, *btnNext_, *btnHome_, *btnAddFile_, *btnNewFolder_, *btnCopy_,
        *btnCut_;
    ui::CEditUI *edtSearch_;
};

} // namespace vui
