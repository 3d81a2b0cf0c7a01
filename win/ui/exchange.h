// The main window's copy, cut, paste and drag and drop, with the desktop
// and between its own panes (the rules are win/app's vault_clipboard.h,
// drop_rules.h and export_staging.h; this is their windows).
//
// Copy and Cut keep the vault selection and take the clipboard with the
// program's private target and, for file managers, the copied-files and
// uri-list targets (always "copy": whether a file manager's paste happened
// cannot be learnt, so nothing ever leaves the vault on its account). Those
// two are rendered by exporting the items into the staging folder through
// the job runner with its progress window. Drags offer the private target
// and a uri-list the same way.
//
// A paste runs from its command message; a drop only records what to do
// and posts MsgRunDrop: no job and no message window runs inside a
// clipboard or drag callback. At the end the clipboard is released and the
// staging folder emptied.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/export_staging.h"
#include "app/transfer_report.h"
#include "platform/ui/base_wnd.h"
#include "platform/ui/data_exchange.h"
#include "win/app/drop_rules.h"
#include "win/app/vault_clipboard.h"
#include "win/ui/computer_pane.h"
#include "win/ui/file_list.h"

namespace vui {

// Posted to the main window after a drop was accepted.
constexpr ui::UINT MsgRunDrop = 1162;

class CExchange {
  public:
    // Runs a job with its progress window, then refreshes the panes;
    // selectName is the row to select in the destination afterwards.
    using RunJob = std::function<void(app::TransferJobPtr job, const std::string &selectName)>;
    // Runs an export for another program with its progress window; its
    // outcome.
    using RunExport = std::function<app::JobOutcome(app::TransferJobPtr job)>;

    CExchange(ui::CBaseDuilibWnd &window, CVaultListUI &vault, CComputerPane &computer,
              std::string stagingRoot, RunJob run, RunExport runExport);
    ~CExchange();
    CExchange(const CExchange &) = delete;
    CExchange &operator=(const CExchange &) = delete;

    // ---- the clipboard --------------------------------------------------------
    void Copy(bool cut);
    // Into the vault pane's folder: the desktop's files when the clipboard
    // holds them, else the vault items kept by Copy or Cut.
    void Paste();
    // Looks at what the clipboard holds now (after a change of owner).
    void RefreshClipboard();
    // The Paste item's part of the enabling rule, as last looked at.
    void FillPasteState(winapp::MenuState &state) const;
    // WM_DESTROYCLIPBOARD: the kept items go when our offer is gone.
    void OnClipboardLost();
    // Lock: nothing decrypted may be taken from a locked program.
    void Forget();

    // ---- drag and drop --------------------------------------------------------
    // MsgDragStarted: the selection of pane (1 vault, 2 computer).
    void StartDrag(int pane);
    void OnDragEnd();
    unsigned OnDragOver(const ui::DragOverInfo &info);
    void OnDragLeave();
    unsigned OnDrop(const ui::DropInfo &info);
    // MsgRunDrop: the job or message of the last accepted drop.
    void RunPendingDrop();

    // At the end of the program.
    void Shutdown();

  private:
    struct Hover {
        CFileListUI *list = nullptr;
        int entry = -1;
    };
    struct PendingDrop {
        winapp::DragFrom from = winapp::DragFrom::Desktop;
        std::vector<std::string> items;
        winapp::DropAnswer answer;
    };

    ui::DataOffer ClipboardOffer();
    ui::DataOffer DragOffer();
    // Exports items once per key into the staging folder; the staged
    // paths (empty: refused, failed or cancelled).
    std::vector<std::string> Export(const std::string &key, const std::vector<std::string> &items);
    // The place under p, and the row there.
    winapp::DropPoint PointAt(ui::Point p, Hover *hover) const;
    std::optional<winapp::DragFrom> SourceOf(const std::vector<std::string> &targets,
                                             bool fromThisProcess) const;
    void ShowHover(const Hover &hover);
    std::vector<std::string> SelectedPaths(CFileListUI &list) const;
    void RunPlan(const winapp::TransferPlan &plan, const std::string &selectName);

    ui::CBaseDuilibWnd &window_;
    CVaultListUI &vault_;
    CComputerPane &computer_;
    app::ExportStaging staging_;
    RunJob run_;
    RunExport runExport_;
    const std::string token_;
    winapp::VaultClipboard clip_;
    winapp::ClipboardView view_;
    bool exporting_ = false;

    // The drag this window started: its pane and items, until WM_DRAGEND.
    bool dragging_ = false;
    winapp::DragFrom dragFrom_ = winapp::DragFrom::Desktop;
    std::vector<std::string> dragItems_;
    uint64_t dragCount_ = 0;
    Hover hover_;
    std::optional<PendingDrop> pending_;
    bool shutDown_ = false;
};

} // namespace vui
