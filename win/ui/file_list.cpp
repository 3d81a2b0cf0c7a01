/*
 * Shows files as details, names or icons, with a vault list and a file picker built on one shared
 * list. Rows and icons send their mouse events to OnItemEvent, which lets rules_ decide about the
 * selection and then calls the virtual click, drag and menu handlers; the derived lists pass these
 * on to the owner window as messages. The selection mark lives in the file entries, and rows only
 * refer to them, so any change of the listing has to go through ShowRows before the rows are used
 * again.
 */
#include "win/ui/file_list.h"

#include <algorithm>

#include "app/paths.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/resources.h"
#include "platform/ui/strings.h"
#include "platform/ui/window.h"
#include "win/app/commands.h"
#include "win/app/computer_files.h"
#include "win/app/file_kinds.h"
#include "win/app/vault_search.h"
#include "win/ui/message_wnd.h"
#include "win/ui/strings/string_ids.h"

using namespace app;
using namespace winapp;

namespace vui {

using namespace ui;

namespace {

constexpr Color kRowText = 0xFF666666;
constexpr Color kSelectedBk = 0xFFFEF2F4;
constexpr Color kIconSelectedText = 0xFFE30920;
constexpr Color kDropHoverBk = 0xFFE9F5FF; // the lists' hot background
constexpr Color kHintText = 0xFFA0A4A8;
// The name's indent of 28 leaves 8 pixels free after a 16 pixel image that starts at 4.
constexpr int kImageSize = 16, kImageLeft = 4, kNameIndent = 28;
// Room between a name and its hint, and the least room a hint is drawn in.
constexpr int kHintGap = 12, kHintMinWidth = 40;

bool Held(const TEventUI &e) {
    return e.keyState & MK_LBUTTON;
}

// Draws a skin image of the given size, centred in `box` vertically.
void DrawIcon(Canvas &canvas, const char *file, int left, const Rect &box, int size) {
    Image img = skin_source::LoadImage(file);
    if (!img.valid())
        return;
    // A 16 pixel icon in a box 30 high starts 7 below its top; in a box only 12 high it shrinks to
    // 12 by 12.
    size = std::min(size, box.Height());
    int top = box.top + (box.Height() - size) / 2;
    canvas.DrawImage(img, {left, top, left + size, top + size}, nullptr, {}, 255);
}

// One entry as a text row: the details view's four cells, or the list
// view's name alone. Drawn with its category image before the name.
class CFileRowUI : public CListLabelElementUI {
  public:
    CFileRowUI(CFileListUI &list, FileEntry &entry, int index)
        : list_(list), entry_(entry), hint_(list.RowHint(entry)) {
        index_ = index;
        SetText(entry.name);
        SetToolTip(hint_.empty() ? entry.name : entry.name + "\n" + hint_);
        SetUserData(entry.fullPath);
        // The number of cells matters later: PaintText applies the column edges only when there is
        // more than one.
        if (list.GetView() == CFileListUI::kDetails) {
            cells_ = {entry.name, TimeCellText(entry.modified),
                      TypeCellText(entry.name, entry.isDirectory, list.FolderTypeText()),
                      SizeCellText(entry.size, entry.isDirectory, list.FolderSizeText())};
        } else {
            cells_ = {entry.name};
        }
    }
    std::string_view GetClass() const override { return "FileRowUI"; }
    int Index() const { return index_; }
    // The mark comes from the entry, never from the toolkit's one selection.
    void Select(bool) override {
        ListItemBase::Select(entry_.selected != 0);
        Invalidate();
    }
    void DoEvent(TEventUI &e) override {
        if (e.type == UiEvent::ScrollWheel) {
            CListLabelElementUI::DoEvent(e); // the list under the row scrolls
            return;
        }
        // Apart from the wheel, events do not go on to the base class, since the list's rules own
        // the selection. click_ is given only enter and leave.
        if (e.type == UiEvent::MouseEnter || e.type == UiEvent::MouseLeave)
            click_.Handle(*this, e);
        list_.OnItemEvent(index_, e);
    }

  protected:
    void PaintBkColor(Canvas &canvas) override {
        if (list_.DropHover() == index_ && owner_)
            canvas.FillRect(GetPos(), owner_->GetListInfo().hotBkColor);
        else
            CListLabelElementUI::PaintBkColor(canvas);
    }
    void PaintText(Canvas &canvas) override {
        const ListInfo &info = owner_->GetListInfo();
        FontSpec font = ResolveFont(info.font);
        Color color = ItemTextColor(*this);
        for (size_t i = 0; i < cells_.size(); ++i) {
            Rect cell = pos_;
            // Details cells take their edges from the header's columns; a lone name keeps the full
            // width of the row.
            if (cells_.size() > 1 && i < info.columns.size()) {
                cell.left = info.columns[i].first;
                cell.right = info.columns[i].second;
            }
            cell = cell.Deflate(info.textPadding);
            // The padding is taken off again for the image, so it sits 4 pixels from the cell's
            // edge whatever the padding is. With a padding of 8 and a cell starting at 0, the
            // image is at 8 + 4 - 8 = 4 and the name at 8 + 28 = 36. The indent must be added
            // before PaintHint, which measures from the start of the name.
            if (i == 0) {
                DrawIcon(canvas,
                         CategoryIcon(FileCategoryOf(entry_.name, entry_.isDirectory), false),
                         cell.left + kImageLeft - info.textPadding.left, cell, kImageSize);
                cell.left += kNameIndent;
                PaintHint(canvas, cell, font, info.textStyle);
            }
            canvas.DrawText(cell, cells_[i], color, font, info.textStyle);
        }
    }

  private:
    // The hint after the name, in the room the name leaves in its cell;
    // the name keeps the cell when the room is too small.
    void PaintHint(Canvas &canvas, const Rect &cell, const FontSpec &font, unsigned style) {
        if (hint_.empty())
            return;
        // In a cell 200 wide, a name of 120 leaves 200 - 120 - 12 = 68 and the hint is drawn; a
        // name of 150 leaves 38, below the minimum of 40, and it is not.
        TextLayout name(entry_.name, font, kTextSingleLine, 0);
        Rect room = cell;
        room.left += name.PixelSize().cx + kHintGap;
        if (room.Width() >= kHintMinWidth)
            canvas.DrawText(room, hint_, kHintText, font, style);
    }

    CFileListUI &list_;
    // A reference into the listing, not a copy: a row must not be used after its entry is gone.
    FileEntry &entry_;
    std::string hint_;
    std::vector<std::string> cells_;
};

// One icon of the icon view: the large category image over the name.
class CFileIconUI : public COptionUI {
  public:
    CFileIconUI(CFileListUI &list, FileEntry &entry, int index, bool home)
        : list_(list), entry_(entry), index_(index) {
        SetName(home ? "vaultDrive" : "vaultIcon");
        SetText(home ? LoadUiString(strings::kDrive) : entry.name);
        std::string hint = list.RowHint(entry);
        SetToolTip(hint.empty() ? GetText() : GetText() + "\n" + hint);
        SetUserData(entry.fullPath);
        SetFixedWidth(CFileListUI::kIconWidth);
        SetKeyboardEnabled(false); // a press gives the list the keyboard, not the icon
        std::string image =
            home ? "46.png" : CategoryIcon(FileCategoryOf(entry.name, entry.isDirectory), true);
        // The image takes 48 by 48 pixels from (6, 6), and the top text padding of 53 puts the
        // name beneath it. A selected icon uses the same image, faded.
        ApplyAttributeList("normalimage=\"file='" + image +
                           "' dest='6,6,54,54'\" selectedimage=\"file='" + image +
                           "' dest='6,6,54,54' fade='150'\" textpadding=\"5,53,5,0\" "
                           "align=\"center\" endellipsis=\"true\" font=\"0\" "
                           "textcolor=\"#FF666666\" selectedtextcolor=\"#FFE30920\"");
        Selected(entry.selected != 0, false);
    }
    std::string_view GetClass() const override { return "FileIconUI"; }
    void DoEvent(TEventUI &e) override {
        if (e.type == UiEvent::ScrollWheel) {
            COptionUI::DoEvent(e); // the list under the icon scrolls
            return;
        }
        if (e.type == UiEvent::MouseEnter || e.type == UiEvent::MouseLeave)
            click_.Handle(*this, e);
        list_.OnItemEvent(index_, e);
    }
    // The icon keeps a selected state of its own, which has to be set again from the entry
    // whenever the rules change the marks.
    void SyncMark() { Selected(entry_.selected != 0, false); }
    int Index() const { return index_; }

  protected:
    void PaintBkColor(Canvas &canvas) override {
        // The hover colour is filled first, so the icon's own background is painted over it and
        // not lost.
        if (list_.DropHover() == index_)
            canvas.FillRect(GetPos(), kDropHoverBk);
        COptionUI::PaintBkColor(canvas);
    }

  private:
    CFileListUI &list_;
    FileEntry &entry_;
    int index_;
};

// A row of icons; its icons sit left-aligned.
class CIconRowUI : public CListContainerElementUI {
  public:
    std::string_view GetClass() const override { return "IconRowUI"; }
    // One list row holds several entries here, so the row has no mark itself and hands the call to
    // its icons. The cast skips the filler at the end.
    void Select(bool) override {
        for (size_t i = 0; i < GetCount(); ++i)
            if (auto *icon = dynamic_cast<CFileIconUI *>(GetItemAt(i)))
                icon->SyncMark();
    }
    // Presses go to the icons; the space beside them belongs to the list.
    CControlUI *FindControlAt(Point p) override {
        CControlUI *hit = CHorizontalLayoutUI::FindControlAt(p);
        return hit == this ? nullptr : hit;
    }
    // Goes straight to the layout class, past the list element's own event handling, so a row of
    // icons does not act as one selectable item.
    void DoEvent(TEventUI &e) override { CHorizontalLayoutUI::DoEvent(e); }

  protected:
    // Left empty so that no row background is drawn across the whole line of icons.
    void PaintBkColor(Canvas &) override {}
};

} // namespace

// ===========================================================================
// CFileListUI
// ===========================================================================

CFileListUI::CFileListUI(SelectionRules::Kind kind, HWND owner, ColumnWidths widths)
    : owner_(owner), rules_(kind) {
    const int w[] = {widths.name, widths.time, widths.type, widths.size};
    for (int i = 0; i < 4; ++i) {
        auto *item = new CListHeaderItemUI;
        item->SetFixedWidth(w[i]);
        item->SetFixedHeight(30);
        item->SetTextColor(kRowText);
        item->SetFont(0);
        item->SetTextPadding({8, 0, 4, 0});
        // The last column gets no separator.
        if (i < 3)
            item->ApplyAttributeList("sepimage=\"file='119.png'\" sepwidth=\"1\"");
        Add(item);
    }
    info_.selectedBkColor = kSelectedBk;
    info_.textColor = kRowText;
    info_.font = 0;
    SetDataSource(this);
    // Presses on the empty part of the list reach no row; this hook on the body is how OnBodyEvent
    // gets them.
    GetList()->AddEventHook([this](TEventUI &e) { return OnBodyEvent(e); });
    ApplyTexts();
}

void CFileListUI::ApplyTexts() {
    const int headers[] = {strings::kColumnName, strings::kColumnTime, strings::kColumnType,
                           strings::kColumnSize};
    for (int i = 0; i < 4; ++i)
        if (CControlUI *item = GetHeader()->CContainerUI::GetItemAt(i))
            item->SetText(LoadUiString(static_cast<UINT>(headers[i])));
    ReloadData(); // the Type cells of folders use a text of the table
}

std::string CFileListUI::FolderTypeText() const {
    return LoadUiString(strings::kFolderType);
}

int CFileListUI::IconsPerRow() const {
    int width = GetList()->GetPos().Width();
    // Never less than 1, because other methods divide by it and the width can still be 0 before
    // the first layout.
    return std::max(1, width / kIconWidth);
}

int CFileListUI::GetRowCount() {
    int n = static_cast<int>(Rows().size());
    if (view_ != kIcons)
        return n;
    int per = IconsPerRow();
    // Rounds up so that a partly filled line counts: 10 entries at 4 to a line give (10 + 3) / 4 =
    // 3 rows, and no entries give 0.
    return (n + per - 1) / per;
}

int CFileListUI::GetRowHeight(int, int itemHeight) {
    return view_ == kIcons ? kIconRowHeight : itemHeight;
}

std::unique_ptr<CControlUI> CFileListUI::ComposeRow(int index) {
    const auto &rows = Rows();
    // In the text views index is an entry; in the icon view it is a line of icons. At 4 to a line,
    // row 1 holds entries 4 to 7, cut off at the end of the listing.
    if (view_ != kIcons) {
        if (index < 0 || index >= static_cast<int>(rows.size()))
            return nullptr;
        return std::make_unique<CFileRowUI>(*this, *rows[index], index);
    }
    auto row = std::make_unique<CIconRowUI>();
    row->SetFixedHeight(kIconRowHeight);
    int per = IconsPerRow();
    for (int i = index * per; i < std::min<int>((index + 1) * per, rows.size()); ++i)
        row->Add(new CFileIconUI(*this, *rows[i], i, ShowsHome()));
    row->Add(new CControlUI); // the filler that keeps the icons left-aligned
    return row;
}

void CFileListUI::SetPos(const Rect &rc) {
    CListUI::SetPos(rc);
    // The icon view's rows depend on the width.
    int width = GetList()->GetPos().Width();
    // Composed lines were built for the old width and hold the wrong number of icons, so they are
    // dropped and built anew. lastWidth_ is set before that, so a layout pass set off by the
    // release would find the width unchanged.
    if (view_ == kIcons && width != lastWidth_) {
        lastWidth_ = width;
        GetList()->ReleaseComposedRows();
    }
    lastWidth_ = width;
}

void CFileListUI::ShowRows(std::vector<FileEntry *> rows, View view) {
    // The marks are stored in the entries and would survive from the previous view, so they are
    // cleared before the rules take the rows.
    for (FileEntry *e : rows)
        e->selected = 0;
    rules_.SetRows(std::move(rows));
    view_ = view;
    // Only the details view has columns to name, and the home view never shows them.
    bool header = view == kDetails && !ShowsHome();
    ApplyAttributeList(header ? "header=\"show\"" : "header=\"hidden\"");
    // The toolkit's own selection and scroll position belong to the old rows; each new set starts
    // at the top with nothing selected.
    SelectItem(-1, false);
    GetList()->SetScrollPos(0);
    ReloadData();
    NeedUpdate();
}

void CFileListUI::Redraw() {
    // The argument is ignored by the rows: Select only makes them read their entries' marks again.
    // Positions without a matching row are skipped by the cast.
    for (int i = 0; i < GetRowCount(); ++i)
        if (auto *row = dynamic_cast<ListItemBase *>(GetItemAt(i)))
            row->Select(false);
    Invalidate();
}

void CFileListUI::SelectAll() {
    rules_.SelectAll();
    Redraw();
}

void CFileListUI::ClearSelection() {
    rules_.Clear();
    Redraw();
}

bool CFileListUI::SelectByName(const std::string &name) {
    const auto &rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Equal length plus a matching start means the whole name matches: "a.txt" does not find
        // "a.txt.bak", as 5 differs from 9.
        if (rows[i]->name.size() != name.size() || !NameStartsWith(rows[i]->name, name))
            continue;
        // OnItemClick is not called here, so the owner window gets no message; a caller that needs
        // it told must do so itself.
        rules_.SelectOnly(static_cast<int>(i));
        // Scrolling works in rows, not entries: at 4 icons to a line, entry 9 is in row 2.
        int row = view_ == kIcons ? static_cast<int>(i) / IconsPerRow() : static_cast<int>(i);
        EnsureVisible(row);
        Redraw();
        return true;
    }
    return false;
}

void CFileListUI::OnItemEvent(int index, TEventUI &e) {
    const bool ctrl = e.keyState & MK_CONTROL, shift = e.keyState & MK_SHIFT;
    CPaintManager *pm = GetManager();
    switch (e.type) {
    case UiEvent::ButtonDown:
        ui::SendMessage(owner_, MsgCloseMenu);
        // The rules answer whether the click counts now. Press and release both ask, so a change
        // may be left to the release.
        if (rules_.RowPressed(index, ctrl, shift))
            OnItemClick(index);
        if (pm)
            pm->ReleaseCapture(); // so a sweep reaches the rows the pointer crosses
        break;
    case UiEvent::ButtonUp:
        if (rules_.RowReleased(index, ctrl, shift))
            OnItemClick(index);
        break;
    case UiEvent::MouseEnter:
        // Entering with the button held continues a sweep. Entering without it while the state is
        // still Dragging means the release never arrived here, so the rules are told now;
        // otherwise the next sweep would start from a stale state.
        if (Held(e) && rules_.RowEnteredHeld(index))
            OnItemClick(index);
        else if (!Held(e) && rules_.SweepState() == SelectionRules::Sweep::Dragging)
            rules_.Released();
        break;
    case UiEvent::MouseLeave:
        // A row pressed and left with the button held starts a drag, once.
        if (Held(e) && rules_.SweepState() != SelectionRules::Sweep::Dragging &&
            rules_.RowLeftHeld())
            OnDragOut();
        break;
    case UiEvent::DblClick:
        OnItemDoubleClick(index);
        break;
    case UiEvent::RButtonDown:
        OnContextMenu(ClientToScreen(GetManager() ? GetManager()->GetHWND() : 0, e.pt));
        break;
    default:
        break;
    }
}

void CFileListUI::DoEvent(TEventUI &e) {
    // A key that moved the selection is used up here; all others go to the toolkit's list.
    if (e.type == UiEvent::KeyDown && MoveByKey(e.key, e.keyState & MK_SHIFT))
        return;
    CListUI::DoEvent(e);
}

bool CFileListUI::MoveByKey(UINT key, bool shift) {
    const int per = view_ == kIcons ? IconsPerRow() : 1;
    // The target is an entry index, with per as the step for one line up or down. A negative
    // result means the key does not navigate, and the caller then passes it on.
    const int target = NavigationTarget(key, rules_.Current(), static_cast<int>(Rows().size()), per,
                                        LinesPerPage());
    if (target < 0)
        return false;
    rules_.KeyMoved(target, shift);
    EnsureVisible(target / per);
    // Keyboard moves end in the same handler as clicks, so marks are redrawn and the owner is told
    // in the same way.
    OnItemClick(target);
    return true;
}

int CFileListUI::EntryAt(Point p) const {
    CPaintManager *pm = GetManager();
    // Testing the body's area keeps points on the column header from counting as entries.
    if (!pm || !GetList()->GetPos().Contains(p))
        return -1;
    // Climbs from the innermost control under the point to the row or icon that holds it. The
    // filler beside the icons leads to neither and gives -1.
    for (CControlUI *c = pm->FindControlAt(p); c && c != this; c = c->GetParent()) {
        if (auto *row = dynamic_cast<CFileRowUI *>(c))
            return row->Index();
        if (auto *icon = dynamic_cast<CFileIconUI *>(c))
            return icon->Index();
    }
    return -1;
}

void CFileListUI::SetDropHover(int index) {
    // Drag motion calls this again and again, so an unchanged row must not cause a repaint.
    if (index == dropHover_)
        return;
    dropHover_ = index;
    Invalidate();
}

bool CFileListUI::OnBodyEvent(TEventUI &e) {
    // Presses are taken whatever their sender; other events count only when they come from the
    // body itself.
    if (e.sender != GetList() && e.type != UiEvent::ButtonDown && e.type != UiEvent::RButtonDown)
        return true;
    switch (e.type) {
    case UiEvent::ButtonDown:
        OnPressedInList();
        // The mark in wParam tells the press made by PressAfterNavigating from a real one. The -1
        // passed on means that no entry was hit.
        if (rules_.EmptyPressed(e.wParam == kAfterNavigating))
            OnItemClick(-1);
        if (GetManager())
            GetManager()->ReleaseCapture();
        break;
    case UiEvent::ButtonUp:
        rules_.Released();
        break;
    case UiEvent::RButtonDown:
        OnContextMenu(ClientToScreen(GetManager() ? GetManager()->GetHWND() : 0, e.pt));
        break;
    default:
        break;
    }
    return true;
}

// ===========================================================================
// CVaultListUI
// ===========================================================================

CVaultListUI::CVaultListUI(HWND owner)
    : CFileListUI(SelectionRules::Kind::Pane, owner, {465, 140, 70, 85}) {
    // The whole vault as a single entry for the home view. It is kept apart from entries_, so
    // clearing the listing does not touch it.
    drive_.name = drive_.fullPath = "/";
    drive_.isDirectory = true;
    drive_.onComputer = 0;
}

// The folder message follows only after a fresh listing; a change of view, a search or the home
// view sends just the first.
void CVaultListUI::Changed(bool reloaded) {
    ui::SendMessage(owner_, MsgVaultListChanged);
    if (reloaded)
        ui::SendMessage(owner_, MsgVaultFolderChanged);
}

void CVaultListUI::ShowFolder(bool reload) {
    if (reload) {
        // Until ShowRows below takes the new rows, Rows() still points into the old listing, so
        // nothing in between may use or draw it.
        search_.End();
        entries_.clear();
        // A folder that cannot be listed shows empty.
        SideListDir(entries_, nav_.Current(), false, false);
    }
    std::vector<FileEntry *> rows;
    for (auto &e : entries_)
        rows.push_back(e.get());
    ShowRows(std::move(rows), viewWanted_);
    Changed(reload);
}

void CVaultListUI::ShowHome() {
    search_.End();
    entries_.clear();
    drive_.selected = 0;
    nav_.Home();
    // Home is always drawn as an icon, but viewWanted_ is left alone, so the next folder opens in
    // the view the user chose.
    ShowRows({&drive_}, kIcons);
    Changed(false);
}

void CVaultListUI::SetViewMode(int mode) {
    // Out-of-range modes are brought into 0 to 2: 7 becomes 2 and -1 becomes 0. At home the choice
    // is only remembered.
    viewWanted_ = static_cast<View>(std::clamp(mode, 0, 2));
    if (InHome())
        return;
    // The current rows are shown again, not entries_, so the results of a search survive a change
    // of view.
    std::vector<FileEntry *> rows = Rows();
    ShowRows(std::move(rows), viewWanted_);
    Changed(false);
}

void CVaultListUI::OpenFolder(const std::string &path) {
    nav_.Open(path);
    ShowFolder(true);
}

void CVaultListUI::Back() {
    nav_.Back();
    // Same steps as ShowHome but without its nav_.Home(), since Back has already arrived there.
    if (nav_.InHome()) {
        search_.End();
        entries_.clear();
        drive_.selected = 0;
        ShowRows({&drive_}, kIcons);
        Changed(false);
        return;
    }
    ShowFolder(true);
}

void CVaultListUI::Next() {
    nav_.Next();
    ShowFolder(true);
}

void CVaultListUI::Home() {
    ShowHome();
}

void CVaultListUI::Search(const std::string &text) {
    if (InHome())
        return;
    // An emptied search box lists the folder again, and ShowFolder(true) also ends the search.
    if (text.empty()) {
        ShowFolder(true);
        return;
    }
    // entries_ stays as it is during a search; the results only take its place as rows.
    ShowRows(search_.Find(nav_.Current(), text), viewWanted_);
    Changed(false);
}

std::string CVaultListUI::RowHint(const FileEntry &entry) const {
    // Results can come from different folders, so only they need the folder shown beside the name.
    // Rows ask for this once, when they are composed.
    return Searching() ? FormatUiString(strings::kInFolder, ResultFolder(entry)) : std::string();
}

// The index is not needed, because the marks are already in the entries; this also serves the -1
// of a press on empty space. The pane takes the focus before the owner hears of the change.
void CVaultListUI::OnItemClick(int) {
    ui::SendMessage(owner_, MsgSetFocusPane, kPaneVault);
    Redraw();
    ui::SendMessage(owner_, MsgVaultListChanged);
}

void CVaultListUI::OnItemDoubleClick(int index) {
    const auto &rows = Rows();
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return;
    FileEntry *e = rows[index];
    if (e->isDirectory) {
        std::string path = e->fullPath; // the rows go with the listing
        OpenFolder(path);
        // Comes after the new listing, so that the press acts on the new rows and not on the ones
        // just left.
        PressAfterNavigating();
        return;
    }
    // The message carries no path, so pendingOpen_ must be set before it is sent.
    pendingOpen_ = e->fullPath;
    ui::SendMessage(owner_, MsgOpenVaultFile);
}

void CVaultListUI::OnContextMenu(Point screen) {
    // The point is a local, so the receiver may use its address only while the message is being
    // handled.
    ui::SendMessage(owner_, MsgShowContextMenu, winapp::kMenuVaultPane,
                    reinterpret_cast<LPARAM>(&screen));
}

void CVaultListUI::OnDragOut() {
    // The home view's one icon is the vault itself, which cannot be dragged.
    if (!InHome())
        ui::SendMessage(owner_, MsgDragStarted, kPaneVault);
}

void CVaultListUI::OnPressedInList() {
    ui::SendMessage(owner_, MsgCloseMenu);
}

// ===========================================================================
// CPickListUI
// ===========================================================================

CPickListUI::CPickListUI(HWND owner)
    : CFileListUI(SelectionRules::Kind::PickMany, owner, {170, 140, 70, 85}) {}

void CPickListUI::SetMode(bool multiSelect) {
    // The new rules start without the listing's rows, so ShowFolder(false) hands them over again
    // without reading the folder.
    rules_ = SelectionRules(multiSelect ? SelectionRules::Kind::PickMany
                                        : SelectionRules::Kind::PickOne);
    ShowFolder(false);
}

void CPickListUI::ShowFolder(bool reload) {
    if (reload) {
        entries_ = ListComputerFolder(folder_);
    }
    std::vector<FileEntry *> rows;
    for (auto &e : entries_)
        rows.push_back(e.get());
    ShowRows(std::move(rows), kDetails);
}

void CPickListUI::OnItemClick(int index) {
    Redraw();
    const auto &rows = Rows();
    // An index outside the rows, such as the -1 for empty space, is still reported, with empty
    // strings, so the owner learns that no file is chosen.
    if (index < 0 || index >= static_cast<int>(rows.size())) {
        std::string none;
        ui::SendMessage(owner_, MsgSelectFileChanged, reinterpret_cast<WPARAM>(&none),
                        reinterpret_cast<LPARAM>(&none));
        return;
    }
    std::string path = rows[index]->fullPath, name = rows[index]->name;
    // The owner gets pointers to local strings and has to copy them before the message returns.
    ui::SendMessage(owner_, MsgSelectFileChanged, reinterpret_cast<WPARAM>(&path),
                    reinterpret_cast<LPARAM>(&name));
}

// Sends a made-up press through the list body, so it passes the hook and runs all of OnBodyEvent's
// press handling, as a click on empty space would.
void CFileListUI::PressAfterNavigating() {
    TEventUI press;
    press.type = UiEvent::ButtonDown;
    press.sender = GetList();
    press.wParam = kAfterNavigating;
    GetList()->Event(press);
}

void CPickListUI::OnItemDoubleClick(int index) {
    const auto &rows = Rows();
    if (index < 0 || index >= static_cast<int>(rows.size()) || !rows[index]->isDirectory)
        return;
    // Copied first, since ShowFolder(true) replaces the entries these strings come from.
    std::string path = rows[index]->fullPath, name = rows[index]->name;
    folder_ = path;
    ShowFolder(true);
    PressAfterNavigating();
    // Sent last, so the owner hears of the entered folder after any selection message set off by
    // the press above.
    ui::SendMessage(owner_, MsgSelectFileEntered, reinterpret_cast<WPARAM>(&path),
                    reinterpret_cast<LPARAM>(&name));
}

// Unlike the vault list, a press on empty space sends no MsgCloseMenu here.
void CPickListUI::OnPressedInList() {}

} // namespace vui
