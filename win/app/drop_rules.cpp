/*
 * Turns a pointer position into a DropAnswer, and that answer plus the item list into a transfer
 * job. JudgeDrop works from its arguments alone and splits by where the drag began; the helpers
 * fill the answer in. A default DropAnswer means refusal, while one with a message is allowed but
 * leads PlanDrop to no job.
 */
#include "drop_rules.h"

#include "app/side.h"

using namespace app;

namespace winapp {

namespace {

constexpr int kVaultPane = 1, kComputerPane = 2;

DropAnswer Into(const std::string &folder, int pane, DragFrom from, bool onRow) {
    DropAnswer a;
    a.allowed = true;
    a.highlightRow = onRow;
    a.folder = folder;
    a.toComputer = pane == kComputerPane;
    // For a Desktop drag onto the vault pane both sides are false, so sameSide comes out true; the
    // mode therefore tests for Desktop separately, or such files would be moved instead of copied.
    const bool sameSide = (from == DragFrom::ComputerPane) == a.toComputer;
    a.mode = from != DragFrom::Desktop && sameSide ? kModeMove : kModeCopy;
    return a;
}

DropAnswer Saying(int message) {
    DropAnswer a;
    a.allowed = true;
    a.message = message;
    return a;
}

DropAnswer JudgeOwnItems(DragFrom from, const DropPoint &at) {
    // The cast relies on VaultPane being 1 and ComputerPane 2, the same numbers as the panes.
    const bool samePane = static_cast<int>(from) == at.pane;
    switch (at.row) {
    case DropRow::Folder:
        if (samePane && at.rowSelected)
            return {}; // onto one of the dragged items
        return Into(at.rowPath, at.pane, from, true);
    case DropRow::VaultDrive:
        return Into("/", at.pane, from, true);
    case DropRow::File:
        return {};
    case DropRow::None:
        break;
    }
    if (samePane || at.paneFolder.empty() || (at.pane == kVaultPane && at.vaultHome))
        return {};
    return Into(at.paneFolder, at.pane, from, false);
}

DropAnswer JudgeDesktopFiles(const DropPoint &at) {
    if (at.row == DropRow::Folder)
        return Into(at.rowPath, at.pane, DragFrom::Desktop, true);
    if (at.row == DropRow::VaultDrive)
        return Into("/", at.pane, DragFrom::Desktop, true);
    if (at.pane == kComputerPane && at.paneFolder.empty())
        return Saying(kMsgChooseFolder);
    // The vault pane's home view stands for the vault root.
    if (at.pane == kVaultPane && at.vaultHome)
        return Into("/", at.pane, DragFrom::Desktop, false);
    return Into(at.paneFolder, at.pane, DragFrom::Desktop, false);
}

} // namespace

DropAnswer JudgeDrop(DragFrom from, const DropPoint &at) {
    if (at.pane != kVaultPane && at.pane != kComputerPane)
        return from == DragFrom::Desktop ? Saying(kMsgDropOnList) : DropAnswer{};
    return from == DragFrom::Desktop ? JudgeDesktopFiles(at) : JudgeOwnItems(from, at);
}

TransferPlan PlanDrop(DragFrom from, const std::vector<std::string> &items,
                      const DropAnswer &answer) {
    TransferPlan plan;
    if (!answer.allowed || answer.message)
        return plan;
    // Desktop files count as lying on the computer side.
    const bool fromComputer = from != DragFrom::VaultPane;
    std::vector<std::string> sources;
    for (const std::string &item : items)
        // Another program's file may be gone by the time it is dropped.
        (from != DragFrom::Desktop || SideExists({item, true}) ? sources : plan.leftOut)
            .push_back(item);
    // When every dropped file is gone, plan.job stays as it was constructed and leftOut still
    // names the files.
    if (!sources.empty())
        plan.job = MakeTransferJob(std::move(sources), fromComputer, answer.folder,
                                   answer.toComputer, answer.mode);
    return plan;
}

} // namespace winapp
