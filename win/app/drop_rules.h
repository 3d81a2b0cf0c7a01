// Where a drag may be dropped on the main window, and what the drop does.
//
// The panes are the vault pane (1) and the computer pane (2). A drag of
// this program's own items starts in one of them; anything else comes from
// another program with a list of files. Over a folder row the folder is the
// target, unless the drag came from that same pane and the folder is one of
// the dragged (selected) items. Over a file row this program's items are
// refused. Over a pane's empty space: items of the other pane go into the
// folder it shows (the vault pane's home view takes them only on its one
// icon, the vault root); a pane's own items are refused there. Files of
// other programs are taken anywhere on the window, so that a drop outside
// the lists can say where to drop (809), and a computer pane without a
// folder can say to choose one (808). Within one side the items move,
// across the sides they are copied; other programs' files are copied.
#ifndef WIN_APP_DROP_RULES_H
#define WIN_APP_DROP_RULES_H

#include <string>
#include <vector>

#include "app/transfer_job.h"
#include "platform/os/desktop_files.h"
#include "win/app/vault_clipboard.h"

namespace winapp {

enum class DragFrom { Desktop = 0, VaultPane = 1, ComputerPane = 2 };
enum class DropRow { None, File, Folder, VaultDrive };

// The place under the pointer.
struct DropPoint {
    int pane = 0;           // 0 outside the panes, 1 the vault pane, 2 the computer pane
    bool vaultHome = false; // the vault pane shows its home view
    std::string paneFolder; // the folder the pane shows ("/" the vault root; "" none)
    DropRow row = DropRow::None;
    std::string rowPath; // the row's full path
    bool rowSelected = false;
};

constexpr int kMsgChooseFolder = 808;
constexpr int kMsgDropOnList = 809;

struct DropAnswer {
    bool allowed = false;      // the pointer shows the action, not the no-entry sign
    bool highlightRow = false; // the row under the pointer is the target
    std::string folder;        // the target folder
    bool toComputer = false;
    app::TransferMode mode = app::kModeCopy;
    int message = 0; // allowed, but the drop only says this (808, 809)
};
DropAnswer JudgeDrop(DragFrom from, const DropPoint &at);

// The job of an allowed drop: the dragged items (this program's, of the
// pane the drag came from) or the dropped files (other programs'; those
// that cannot be found are left out). The caller checks the job's paths
// (CheckJobPaths: 816, 5301, 5302) before it starts.
TransferPlan PlanDrop(DragFrom from, const std::vector<std::string> &items,
                      const DropAnswer &answer);

} // namespace winapp

#endif
