/*
 * Moves files between the vault list, the computer list and other programs, by clipboard and by
 * drag. Copy and StartDrag note the chosen paths and hand the host an offer whose render callback
 * makes the data when a reader asks; vault items then pass through Export into the staging folder.
 * Paste and RunPendingDrop go the other way: they turn what was read into a plan and pass it to
 * RunPlan, the gate to the job runner. OnDrop only fills pending_, so the posted message has to
 * follow it. Generation and drag numbers, sent with token_, tell current data from stale or
 * foreign data.
 */
#include "win/ui/exchange.h"

#include <algorithm>
#include <cstdio>

#include "app/paths.h"
#include "app/side.h"
#include "platform/ui/host.h"
#include "win/ui/message_wnd.h"
#include "win/ui/strings/string_ids.h"
#include "win/ui/transfer_jobs.h"

using namespace app;
using namespace winapp;
using namespace os;

namespace vui {

using namespace ui;

namespace {

bool Offers(const std::vector<std::string> &targets, const char *target) {
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

// Missing sources are named on stderr only, so the rest of the plan goes on without a window in
// its way.
void TellLeftOut(const std::vector<std::string> &leftOut) {
    for (const std::string &path : leftOut)
        std::fprintf(stderr, "corvane-vaultline: %s is no longer there; it is left out\n",
                     path.c_str());
}

} // namespace

CExchange::CExchange(CBaseDuilibWnd &window, CVaultListUI &vault, CComputerPane &computer,
                     std::string stagingRoot, RunJob run, RunExport runExport)
    : window_(window), vault_(vault), computer_(computer), staging_(std::move(stagingRoot)),
      run_(std::move(run)), runExport_(std::move(runExport)), token_(MakeProgramToken()) {
    // What a crashed run left behind goes before anything is offered.
    if (!staging_.Root().empty())
        staging_.Clear();
    GetHost().WatchClipboard(window_.GetHWND());
    // These are the two targets OnDrop can read; another one listed here would be turned away
    // there with kDropNone.
    GetHost().AcceptDrops(window_.GetHWND(), {kVaultItemsTarget, kUriListTarget});
}

// Shutdown returns at once when it has already run, so an earlier explicit call does no harm.
CExchange::~CExchange() {
    Shutdown();
}

// ===========================================================================
// The clipboard
// ===========================================================================

void CExchange::Copy(bool cut) {
    // The home view's one row stands for the whole vault ("/"), which must not be copied or cut.
    if (vault_.InHome())
        return;
    std::vector<std::string> items = SelectedPaths(vault_);
    if (items.empty())
        return;
    // Put comes before the offer is built, because ClipboardOffer takes its generation and items
    // from clip_.
    clip_.Put(std::move(items), cut ? kClipCut : kClipCopy);
    GetHost().OwnClipboard(window_.GetHWND(), ClipboardOffer());
    RefreshClipboard();
}

DataOffer CExchange::ClipboardOffer() {
    DataOffer offer;
    offer.targets = {kVaultItemsTarget, kCopiedFilesTarget, kUriListTarget};
    // Both are captured by value, so a later Copy cannot change what this offer delivers.
    // Generation 7 exports under the key "clip-7", and a reader that asks for both file targets
    // gets the same staged set.
    const uint64_t generation = clip_.Generation();
    const std::vector<std::string> items = clip_.Items();
    offer.render = [this, generation,
                    items](const std::string &target) -> std::optional<std::string> {
        // After Shutdown the staging folder has been emptied; a late request must not start
        // filling it again.
        if (shutDown_)
            return std::nullopt;
        if (target == kVaultItemsTarget)
            return VaultItemsContent(token_, generation);
        std::vector<std::string> staged = Export("clip-" + std::to_string(generation), items);
        if (staged.empty())
            return std::nullopt;
        // Always a copy: the vault keeps its items whatever the other program does.
        return target == kCopiedFilesTarget ? CopiedFilesOf(false, staged) : UriListOf(staged);
    };
    return offer;
}

// Gives the staged paths of a finished export, or an empty list for every kind of failure, which
// the render callbacks pass on as "no data".
std::vector<std::string> CExchange::Export(const std::string &key,
                                           const std::vector<std::string> &items) {
    std::vector<std::string> staged = staging_.Reusable(key);
    if (!staged.empty())
        return staged;
    // A second request while the export runs, or another job running:
    // the other program gets nothing rather than half a folder.
    if (exporting_ || TransferRunning() || staging_.Root().empty())
        return {};
    // The flag covers the whole run of batches, so a request arriving between two of them is
    // refused as well.
    exporting_ = true;
    std::vector<ExportStaging::Batch> batches =
        ExportStaging::PlanBatches(JoinPath(staging_.Root(), key), items);
    std::string folder = staging_.Begin(key, batches);
    // An empty folder from Begin means the staging could not be set up; then no batch runs.
    bool whole = !folder.empty();
    for (const ExportStaging::Batch &batch : batches) {
        if (!whole)
            break;
        JobOutcome outcome = runExport_(MakeSaveJob(batch.items, batch.folder));
        // The first batch that fails, is cancelled or is refused stops the rest, and Finish is
        // reached only when all of them succeeded.
        whole = !outcome.failed && !outcome.cancelled && outcome.refused == Refusal::None;
    }
    exporting_ = false;
    if (!whole)
        return {};
    return staging_.Finish(key, ExportStaging::StagedPaths(folder, items));
}

void CExchange::RefreshClipboard() {
    Host &host = GetHost();
    // view_ is a snapshot for the menu. It is as old as the last call here, so Paste takes its own
    // fresh look instead of using it.
    view_ = ViewClipboard(
        host.ClipboardTargets(), [&host](const std::string &t) { return host.ReadClipboard(t); },
        token_, clip_);
}

void CExchange::FillPasteState(MenuState &state) const {
    SetPasteState(state, view_, clip_);
}

void CExchange::Paste() {
    if (vault_.InHome())
        return;
    Host &host = GetHost();
    const std::vector<std::string> targets = host.ClipboardTargets();
    auto read = [&host](const std::string &t) { return host.ReadClipboard(t); };
    ClipboardView view = ViewClipboard(targets, read, token_, clip_);
    const std::string folder = vault_.CurrentFolder();
    switch (ChoosePaste(view, clip_)) {
    case PasteSource::Desktop: {
        std::optional<DesktopFiles> files = ReadDesktopFiles(targets, read);
        if (!files)
            return;
        TransferPlan plan = PlanDesktopPaste(*files, folder);
        // This comes before RunPlan because a plan without a job ends there silently, while its
        // missing files are still to be named.
        TellLeftOut(plan.leftOut);
        // The vault's own clipboard and its mode stay as they were.
        RunPlan(plan, plan.job ? LastPathName(plan.job->sources.front()) : "");
        return;
    }
    case PasteSource::Vault: {
        // The plan, the mode and the first name are all taken from clip_ before the Clear below
        // empties it.
        TransferPlan plan = PlanVaultPaste(clip_, folder);
        const bool cut = clip_.Mode() == kClipCut;
        const std::string first = LastPathName(clip_.Items().front());
        // A cut whose paths are refused keeps its items, so they can still be pasted into another
        // folder.
        if (cut && CheckJobPaths(*plan.job) == Refusal::None) {
            // The cut items are on their way: nothing is left to paste.
            clip_.Clear();
            host.ReleaseClipboard(window_.GetHWND());
            RefreshClipboard();
        }
        RunPlan(plan, first);
        return;
    }
    case PasteSource::None:
        return;
    }
}

void CExchange::OnClipboardLost() {
    Host &host = GetHost();
    // Copy stores the new items before it takes the clipboard, so news of the older offer's loss
    // already finds the newer generation in clip_. The target's name proves nothing by itself,
    // since another running instance offers it too; without a value from OwnVaultItems the
    // comparison is false and the items go.
    if (Offers(host.ClipboardTargets(), kVaultItemsTarget)) {
        std::optional<std::string> content = host.ReadClipboard(kVaultItemsTarget);
        // Our own newer offer replaced the older one: nothing was lost.
        if (content && OwnVaultItems(*content, token_) == clip_.Generation())
            return;
    }
    clip_.Clear();
    RefreshClipboard();
}

// Clearing clip_ is not enough: the offer's callback holds its own copy of the items and could
// still export them, so the clipboard has to be released too.
void CExchange::Forget() {
    clip_.Clear();
    GetHost().ReleaseClipboard(window_.GetHWND());
    RefreshClipboard();
}

// ===========================================================================
// Drag and drop
// ===========================================================================

std::vector<std::string> CExchange::SelectedPaths(CFileListUI &list) const {
    // The paths are copied because the entries go with the next listing, while a clipboard or drag
    // outlives it.
    std::vector<std::string> paths;
    for (FileEntry *e : list.SelectedEntries())
        paths.push_back(e->fullPath);
    return paths;
}

void CExchange::StartDrag(int pane) {
    CFileListUI &list = pane == kPaneVault ? static_cast<CFileListUI &>(vault_) : computer_.List();
    std::vector<std::string> items = SelectedPaths(list);
    if (items.empty() || (pane == kPaneVault && vault_.InHome()))
        return;
    // All of the drag's state is set before the host starts it, since DragOffer, SourceOf and
    // OnDrop read it. The count marks the offer: if drag 2 is running, a drop that carries 1 is
    // refused.
    dragging_ = true;
    dragFrom_ = pane == kPaneVault ? DragFrom::VaultPane : DragFrom::ComputerPane;
    dragItems_ = std::move(items);
    ++dragCount_;
    GetHost().StartDrag(window_.GetHWND(), DragOffer(), kDropCopy | kDropMove);
}

DataOffer CExchange::DragOffer() {
    DataOffer offer;
    offer.targets = {kVaultItemsTarget, kUriListTarget};
    // As with the clipboard, the callback keeps its own copies, because the next drag overwrites
    // the members.
    const uint64_t drag = dragCount_;
    const DragFrom from = dragFrom_;
    const std::vector<std::string> items = dragItems_;
    offer.render = [this, drag, from,
                    items](const std::string &target) -> std::optional<std::string> {
        if (shutDown_)
            return std::nullopt;
        if (target == kVaultItemsTarget)
            return VaultItemsContent(token_, drag);
        if (target != kUriListTarget)
            return std::nullopt;
        // Computer items are files already; vault items are decrypted first.
        if (from == DragFrom::ComputerPane)
            return UriListOf(items);
        std::vector<std::string> staged = Export("drag-" + std::to_string(drag), items);
        return staged.empty() ? std::nullopt : std::optional(UriListOf(staged));
    };
    return offer;
}

void CExchange::OnDragEnd() {
    // Only the flag falls. dragItems_ stays behind but is not used while dragging_ is false, and a
    // drop already accepted has its own copy in pending_.
    dragging_ = false;
    ShowHover({});
}

std::optional<DragFrom> CExchange::SourceOf(const std::vector<std::string> &targets,
                                            bool fromThisProcess) const {
    // The private target is tested first because this window's drags offer a uri-list as well and
    // would otherwise pass for desktop files. Another instance's drag is refused here even though
    // it carries a uri-list.
    if (Offers(targets, kVaultItemsTarget)) {
        // Another run's items cannot be found here.
        if (!fromThisProcess || !dragging_)
            return std::nullopt;
        return dragFrom_;
    }
    if (Offers(targets, kUriListTarget))
        return DragFrom::Desktop;
    return std::nullopt;
}

// Outside both lists the point keeps its defaults. Over empty space in a list only the pane fields
// are set, so the drop concerns the pane's folder, and *hover is written only when there is a row
// under p.
DropPoint CExchange::PointAt(Point p, Hover *hover) const {
    DropPoint at;
    CFileListUI *lists[] = {&vault_, &computer_.List()};
    for (int i = 0; i < 2; ++i) {
        CFileListUI *list = lists[i];
        if (!list->IsVisible() || !list->GetPos().Contains(p))
            continue;
        at.pane = i == 0 ? kPaneVault : kPaneComputer;
        at.vaultHome = vault_.InHome();
        at.paneFolder = i == 0 ? vault_.CurrentFolder() : computer_.List().CurrentFolder();
        int entry = list->EntryAt(p);
        const auto &rows = list->Rows();
        if (entry >= 0 && entry < static_cast<int>(rows.size())) {
            const FileEntry &e = *rows[static_cast<size_t>(entry)];
            at.row = i == 0 && vault_.InHome() ? DropRow::VaultDrive
                     : e.isDirectory           ? DropRow::Folder
                                               : DropRow::File;
            at.rowPath = e.fullPath;
            at.rowSelected = e.selected != 0;
            *hover = {list, entry};
        }
        break;
    }
    return at;
}

void CExchange::ShowHover(const Hover &hover) {
    // The old list is cleared only when the mark leaves it; within one list SetDropHover replaces
    // the row itself.
    if (hover_.list && hover_.list != hover.list)
        hover_.list->SetDropHover(-1);
    hover_ = hover;
    if (hover_.list)
        hover_.list->SetDropHover(hover_.entry);
}

unsigned CExchange::OnDragOver(const DragOverInfo &info) {
    std::optional<DragFrom> from = SourceOf(info.targets, info.fromThisProcess);
    Hover hover;
    DropAnswer answer;
    if (from)
        answer = JudgeDrop(*from, PointAt(info.client, &hover));
    // The mark is updated before any refusal, so the one from the previous position does not
    // linger over a place that takes no drop.
    ShowHover(answer.highlightRow ? hover : Hover{});
    if (!answer.allowed)
        return kDropNone;
    // With a move wanted and only copy allowed by the source, the answer becomes copy; with a copy
    // wanted and only move allowed, it is kDropNone.
    unsigned want = answer.mode == kModeMove ? kDropMove : kDropCopy;
    // A source that allows only the other action still gets a copy: the
    // program never removes another program's files on a drop.
    if (!(info.actions & want) && (info.actions & kDropCopy))
        want = kDropCopy;
    return info.actions & want ? want : kDropNone;
}

void CExchange::OnDragLeave() {
    ShowHover({});
}

unsigned CExchange::OnDrop(const DropInfo &info) {
    ShowHover({});
    PendingDrop drop;
    if (info.target == kVaultItemsTarget) {
        std::optional<uint64_t> which = OwnVaultItems(info.data, token_);
        // The drag must still be running and the data must carry this run's token and this very
        // drag's number.
        if (!dragging_ || !which || *which != dragCount_)
            return kDropNone;
        drop.from = dragFrom_;
        drop.items = dragItems_;
    } else if (info.target == kUriListTarget) {
        drop.from = DragFrom::Desktop;
        drop.items = PathsOfUriList(info.data);
        if (drop.items.empty())
            return kDropNone;
    } else {
        return kDropNone;
    }
    Hover hover;
    // The drop is judged afresh at its own position, since OnDragOver keeps no answer. The hover
    // is thrown away: the mark is already gone.
    drop.answer = JudgeDrop(drop.from, PointAt(info.client, &hover));
    if (!drop.answer.allowed)
        return kDropNone;
    pending_ = std::move(drop);
    window_.PostMessage(MsgRunDrop);
    return info.action;
}

void CExchange::RunPendingDrop() {
    if (!pending_)
        return;
    // pending_ is emptied before any window opens, so a second MsgRunDrop cannot run the same drop
    // twice.
    PendingDrop drop = std::move(*pending_);
    pending_.reset();
    // An allowed drop may carry a message instead of work; then the user is told and nothing is
    // transferred.
    if (drop.answer.message) {
        ShowMessageWarningId(&window_, drop.answer.message);
        return;
    }
    TransferPlan plan = PlanDrop(drop.from, drop.items, drop.answer);
    TellLeftOut(plan.leftOut);
    RunPlan(plan, plan.job ? LastPathName(plan.job->sources.front()) : "");
}

void CExchange::RunPlan(const TransferPlan &plan, const std::string &selectName) {
    if (!plan.job)
        return;
    // One transfer runs at a time; a plan that comes meanwhile is not queued.
    if (TransferRunning()) {
        ShowMessageWarningId(&window_, strings::kJobRunning);
        return;
    }
    run_(plan.job, selectName);
}

// ===========================================================================
// The end
// ===========================================================================

void CExchange::Shutdown() {
    if (shutDown_)
        return;
    // Set first, so that a reader asking while the clipboard is being released gets nothing.
    shutDown_ = true;
    clip_.Clear();
    // Our offer ends with us; no clipboard manager is handed the files.
    GetHost().ReleaseClipboard(window_.GetHWND());
    // The folder itself is removed only if it could be emptied.
    if (!staging_.Root().empty() && staging_.Clear())
        SideRemoveDir({staging_.Root(), true});
}

} // namespace vui
