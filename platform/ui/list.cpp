/*
 * Runs a list control made of a header and a scrolling body, with rows that are either added as
 * controls or composed on demand by a data source. The body's layout turns row heights into
 * offsets and places just the rows in view; painting and hit testing then work on that same set.
 * Rows hand clicks to their owner by index and read colours, fonts and column positions from its
 * ListInfo. Indexes and the selection therefore have to follow each insertion, removal and move,
 * which Reindex and PrepareRow take care of.
 */
#include "platform/ui/list.h"

#include <algorithm>

#include "platform/ui/notify_types.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/resources.h"

namespace ui {

// ===========================================================================
// ListItemBase: what every row does
// ===========================================================================

bool ListItemBase::HandleItemEvent(CControlUI &self, TEventUI &e) {
    // Returns true when the event is used up; the row classes pass it to their base otherwise.
    switch (e.type) {
    case UiEvent::MouseEnter:
    case UiEvent::MouseLeave:
    case UiEvent::MouseMove:
    case UiEvent::ButtonUp:
        click_.Handle(self, e);
        return true;
    case UiEvent::ButtonDown: {
        click_.Handle(self, e);
        // The receivers may rebuild the rows, this one included.
        IListOwner *owner = owner_;
        // Copied along with the owner because nothing after the notification may touch the row.
        int index = index_;
        // The click is announced before the selection changes, so a receiver still sees the old
        // selection.
        if (CPaintManager *manager = self.GetManager())
            manager->SendNotify(&self, notify::kItemClick);
        if (owner)
            owner->SelectItem(index);
        return true;
    }
    case UiEvent::DblClick:
        self.Activate();
        return true;
    default:
        return false;
    }
}

void ListItemBase::PaintItemBk(CControlUI &self, Canvas &canvas) {
    if (!owner_)
        return;
    const ListInfo &info = owner_->GetListInfo();
    // Selected comes before hot, and hot before normal. A colour of 0 means not set, so a selected
    // row under the mouse shows hotBkColor when there is no selectedBkColor.
    Color c = selected_ && info.selectedBkColor                     ? info.selectedBkColor
              : click_.hot() && info.hotBkColor && self.IsEnabled() ? info.hotBkColor
                                                                    : info.bkColor;
    // The row's own colour replaces the list's normal one only while the row is neither selected
    // nor hot.
    if (self.GetBkColor() && !selected_ && !click_.hot())
        c = self.GetBkColor();
    if (c != 0)
        canvas.FillRect(self.GetPos(), Opaque(c));
}

Color ListItemBase::ItemTextColor(const CControlUI &self) const {
    if (!owner_)
        return self.GetTextColor();
    // Disabled beats selected, which beats hot. The row's own text colour counts only when it has
    // no owner.
    const ListInfo &info = owner_->GetListInfo();
    if (!self.IsEnabled())
        return info.disabledTextColor;
    if (selected_ && info.selectedTextColor)
        return info.selectedTextColor;
    if (click_.hot() && info.hotTextColor)
        return info.hotTextColor;
    return info.textColor;
}

namespace {

// Raises "itemactivate" from a row.
bool ActivateRow(CControlUI &row) {
    // The result tells whether the row can be activated, not whether anyone was told: without a
    // manager it is still true.
    if (!row.IsVisible() || !row.IsEnabled())
        return false;
    if (CPaintManager *m = row.GetManager())
        m->SendNotify(&row, notify::kItemActivate);
    return true;
}

// The row's fixed height wins, then the list's item height, then 25 for a row without a list. The
// const_cast only serves to call GetListInfo; nothing is changed through it.
int RowHeight(const CControlUI &row, const IListOwner *owner) {
    if (row.GetFixedHeight() > 0)
        return row.GetFixedHeight();
    return owner ? const_cast<IListOwner *>(owner)->GetListInfo().itemHeight : 25;
}

} // namespace

// ===========================================================================
// Rows
// ===========================================================================

Size CListLabelElementUI::EstimateSize(Size) {
    return {fixedWidth_, RowHeight(*this, owner_)};
}

// A disabled row skips the item handling, so a press on it neither notifies nor selects.
void CListLabelElementUI::DoEvent(TEventUI &e) {
    if (!IsEnabled() || !HandleItemEvent(*this, e))
        CControlUI::DoEvent(e);
}

void CListLabelElementUI::Select(bool selected) {
    ListItemBase::Select(selected);
    Invalidate();
}

bool CListLabelElementUI::Activate() {
    return ActivateRow(*this);
}

void CListLabelElementUI::PaintBkColor(Canvas &canvas) {
    PaintItemBk(*this, canvas);
}

void CListLabelElementUI::PaintText(Canvas &canvas) {
    ListInfo fallback;
    const ListInfo &info = owner_ ? owner_->GetListInfo() : fallback;
    // Left, vertically centred, single line counts as "not set", so a row with exactly that style
    // follows the list's. Empty padding and a negative font are treated the same way below.
    unsigned style =
        textStyle_ != (kTextLeft | kTextVCenter | kTextSingleLine) ? textStyle_ : info.textStyle;
    Rect pad = textPadding_ == Rect{} ? info.textPadding : textPadding_;
    int font = font_ >= 0 ? font_ : info.font;
    canvas.DrawText(pos_.Deflate(pad), text_, ItemTextColor(*this), ResolveFont(font), style);
}

// An index out of range refers to one shared empty string. A reference to a real cell holds until
// SetText makes the row grow.
const std::string &CListTextElementUI::GetText(int column) const {
    static const std::string kEmpty;
    return column >= 0 && column < static_cast<int>(cells_.size()) ? cells_[column] : kEmpty;
}

void CListTextElementUI::SetText(int column, std::string_view text) {
    if (column < 0)
        return;
    // Writing column 3 of a row with one cell also creates empty cells 1 and 2.
    if (static_cast<int>(cells_.size()) <= column)
        cells_.resize(column + 1);
    cells_[column] = text;
    Invalidate();
}

void CListTextElementUI::PaintText(Canvas &canvas) {
    ListInfo fallback;
    const ListInfo &info = owner_ ? owner_->GetListInfo() : fallback;
    FontSpec font = ResolveFont(font_ >= 0 ? font_ : info.font);
    Color color = ItemTextColor(*this);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        Rect cell = pos_;
        // Column ranges are in the same coordinates as pos_, set by CListUI::Arrange, so they
        // replace the cell's left and right outright. In a list without columns a cell gets the
        // whole row.
        if (i < info.columns.size()) {
            cell.left = info.columns[i].first;
            cell.right = info.columns[i].second;
        } else if (!info.columns.empty()) {
            continue; // more cells than columns: nowhere to draw
        }
        canvas.DrawText(cell.Deflate(info.textPadding), cells_[i], color, font, info.textStyle);
    }
}

Size CListContainerElementUI::EstimateSize(Size) {
    return {fixedWidth_, RowHeight(*this, owner_)};
}

void CListContainerElementUI::DoEvent(TEventUI &e) {
    if (!IsEnabled() || !HandleItemEvent(*this, e))
        CHorizontalLayoutUI::DoEvent(e);
}

void CListContainerElementUI::Select(bool selected) {
    ListItemBase::Select(selected);
    Invalidate();
}

bool CListContainerElementUI::Activate() {
    return ActivateRow(*this);
}

CControlUI *CListContainerElementUI::FindControlAt(Point p) {
    CControlUI *hit = CHorizontalLayoutUI::FindControlAt(p);
    if (!hit || hit == this)
        return hit;
    // Buttons and focusable controls inside a row take their own presses;
    // presses on texts and decorations select the row.
    return dynamic_cast<CButtonUI *>(hit) || hit->IsKeyboardEnabled() ? hit : this;
}

void CListContainerElementUI::PaintBkColor(Canvas &canvas) {
    PaintItemBk(*this, canvas);
}

// ===========================================================================
// Header
// ===========================================================================

CListHeaderItemUI::CListHeaderItemUI() {
    textPadding_ = {4, 0, 4, 0};
}

void CListHeaderItemUI::PaintStatusImage(Canvas &canvas) {
    if (sepWidth_ <= 0)
        return;
    // The separator lies inside the item's right edge and so adds nothing to the column's width.
    // Without a valid image a plain grey bar is drawn.
    Rect sep{pos_.right - sepWidth_, pos_.top, pos_.right, pos_.bottom};
    Image img = skin_source::LoadImage(sepImage_.file, sepImage_.mask);
    if (img.valid())
        canvas.DrawImage(img, sep, nullptr, {}, sepImage_.fade);
    else
        canvas.FillRect(sep, 0xFFDDDDDD);
}

bool CListHeaderItemUI::SetAttribute(std::string_view name, std::string_view value,
                                     AttrContext &ctx) {
    using C = CListHeaderItemUI;
    static const AttrEntry<C> kTable[] = {
        ImageField<&C::sepImage_>("sepimage"),
        IntField<&C::sepWidth_>("sepwidth"),
    };
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CLabelUI::SetAttribute(name, value, ctx);
}

CListHeaderUI::CListHeaderUI() {
    bkColor_ = 0xFFF3F3F3;
}

Size CListHeaderUI::EstimateSize(Size available) {
    // A fixed height wins, then the tallest item, then 25 when there is nothing to measure.
    if (fixedHeight_ > 0)
        return {fixedWidth_, fixedHeight_};
    int h = 0;
    for (std::size_t i = 0; i < CContainerUI::GetCount(); ++i)
        h = std::max(h, CContainerUI::GetItemAt(i)->EstimateSize(available).cy);
    return {fixedWidth_, h > 0 ? h : 25};
}

// ===========================================================================
// CListBodyUI: rows in view only
// ===========================================================================

void CListBodyUI::SetDataSource(IListDataSource *source) {
    // The composed rows stand for indexes of the old source, so they go before the new one takes
    // over.
    ReleaseComposedRows();
    source_ = source;
    SetScrollPos(0);
    NeedUpdate();
}

int CListBodyUI::GetRowCount() const {
    // A negative count from the source is read as no rows.
    return source_ ? std::max(0, source_->GetRowCount()) : static_cast<int>(GetCount());
}

CControlUI *CListBodyUI::GetRow(int index) const {
    if (index < 0)
        return nullptr;
    if (!source_)
        return GetItemAt(static_cast<std::size_t>(index));
    // With a data source only rows that exist at the moment are found, so null is the normal
    // answer for a row out of view.
    auto it = composed_.find(index);
    return it == composed_.end() ? nullptr : it->second;
}

int CListBodyUI::GetRowIndex(CControlUI *row) const {
    if (!source_)
        return GetItemIndex(row);
    for (const auto &[index, control] : composed_)
        if (control == row)
            return index;
    return -1;
}

// A data source gives heights by index, without composing the row. For the list's own rows padding
// counts too: no height of its own, an item height of 25 and padding of 2 and 3 make 30. A hidden
// row is 0 high, which makes Arrange skip it.
int CListBodyUI::RowHeight(int index, int itemHeight) {
    if (source_)
        return std::max(0, source_->GetRowHeight(index, itemHeight));
    CControlUI *row = GetItemAt(static_cast<std::size_t>(index));
    if (!row->IsVisible())
        return 0;
    int h = row->EstimateSize({pos_.Width(), 0}).cy;
    const Rect &pad = row->GetPadding();
    return (h > 0 ? h : itemHeight) + pad.top + pad.bottom;
}

CControlUI *CListBodyUI::Realise(int index) {
    if (!source_)
        return GetItemAt(static_cast<std::size_t>(index));
    if (auto it = composed_.find(index); it != composed_.end())
        return it->second;
    std::unique_ptr<CControlUI> row = source_->ComposeRow(index);
    // The source may decline a row; Arrange then leaves its place blank and asks again on the next
    // layout.
    if (!row)
        return nullptr;
    CControlUI *raw = row.get();
    // Added without NeedUpdate: this runs inside the layout pass.
    items_.push_back(std::move(row));
    raw->SetManager(manager_, this);
    // Comes after SetManager, so the row already has its manager and parent when selecting it
    // causes an invalidation.
    list_.PrepareRow(raw, index);
    // items_ keeps composed rows in the order they were made, so this map alone ties an index to
    // its row.
    composed_[index] = raw;
    return raw;
}

void CListBodyUI::Release(int index) {
    auto it = composed_.find(index);
    if (it == composed_.end())
        return;
    CControlUI *row = it->second;
    composed_.erase(it);
    auto owned = std::find_if(items_.begin(), items_.end(),
                              [row](const auto &item) { return item.get() == row; });
    // Ownership is moved out first, so that erasing the slot doesn't destroy the row.
    std::unique_ptr<CControlUI> out = std::move(*owned);
    items_.erase(owned);
    CPaintManager *manager = manager_;
    out->SetManager(nullptr, nullptr); // forgotten by focus, hover and capture
    // The row may be in the middle of its own click, whose receiver caused this release, so its
    // deletion is left to the manager. Without a manager it is deleted on return.
    if (manager)
        manager->DeferDelete(std::move(out));
}

void CListBodyUI::ReleaseComposedRows() {
    // Release erases from the map, so the loop takes the first entry afresh each time instead of
    // iterating.
    while (!composed_.empty())
        Release(composed_.begin()->first);
    // These are plain pointers to rows that may be gone now; no row is painted or hit until the
    // next layout fills the vector again.
    shown_.clear();
    NeedUpdate();
}

bool CListBodyUI::Remove(CControlUI *control) {
    if (source_)
        return false; // a data source's rows go when they leave the view
    // shown_ only borrows the row, so its entry goes before the row does.
    std::erase(shown_, control);
    return CVerticalLayoutUI::Remove(control);
}

// Keeps the existing controls when the data shifts. newIndexOf maps an old index to the new one,
// negative for a removed row. With 3, 4 and 5 composed and row 4 removed, 3 stays, 4 is released
// and the old 5 becomes 4. If two rows claim one index, the lower old index keeps it.
void CListBodyUI::MoveComposedRows(const std::function<int(int)> &newIndexOf) {
    std::map<int, CControlUI *> moved;
    std::vector<int> gone;
    for (const auto &[index, row] : composed_) {
        int now = newIndexOf(index);
        if (now < 0 || moved.count(now))
            gone.push_back(index);
        else
            moved[now] = row;
    }
    // Release looks rows up by old index, so this has to run before composed_ is replaced.
    for (int index : gone)
        Release(index);
    composed_ = std::move(moved);
    for (const auto &[index, row] : composed_)
        list_.PrepareRow(row, index);
    NeedUpdate();
}

void CListBodyUI::RemoveAll() {
    // Also empties shown_, so no pointer to the list's own rows is left there when the base
    // removes them.
    ReleaseComposedRows();
    CVerticalLayoutUI::RemoveAll();
}

// Lays out the rows as one tall column of their heights (offsets_), as wide
// as the header's columns; shows the scroll bars the column needs, and places
// only the rows that overlap the window [scroll, scroll + height) onto it.
void CListBodyUI::Arrange() {
    int itemHeight = list_.GetListInfo().itemHeight;
    int count = GetRowCount();
    // One entry more than there are rows: row i covers [offsets_[i], offsets_[i + 1]) and the last
    // entry is the total height. Heights 20, 0 and 30 give 0, 20, 20, 50.
    offsets_.assign(static_cast<std::size_t>(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        offsets_[i + 1] = offsets_[i] + RowHeight(i, itemHeight);
    int total = offsets_[count];
    int wide = list_.ColumnsWidth();
    if (!source_)
        for (std::size_t i = 0; i < GetCount(); ++i)
            wide = std::max(wide, GetItemAt(i)->GetFixedWidth());

    Rect area = FitScrollBars([&](const Rect &) { return Size{wide, total}; });
    int scroll = GetScrollPos();
    int left = area.left - GetHorizontalScrollPos();
    int rowWidth = std::max(area.Width(), wide);

    std::vector<int> wanted;
    // The row before the first offset beyond scroll is the one at the top of the view. With
    // offsets 0, 20, 20, 50, scroll 10 starts at row 0 and scroll 20 at row 2. Rows of zero height
    // are left out and so never composed here.
    auto first = std::upper_bound(offsets_.begin(), offsets_.end(), scroll);
    for (int i = std::max(0, static_cast<int>(first - offsets_.begin()) - 1);
         i < count && offsets_[i] < scroll + area.Height(); ++i)
        if (offsets_[i + 1] > offsets_[i])
            wanted.push_back(i);

    // Collected first because Release changes composed_. The binary search relies on wanted being
    // in ascending order.
    std::vector<int> leaving;
    for (const auto &entry : composed_)
        if (!std::binary_search(wanted.begin(), wanted.end(), entry.first))
            leaving.push_back(entry.first);
    for (int i : leaving)
        Release(i);
    std::vector<CControlUI *> before = std::move(shown_);
    shown_.clear();
    for (int i : wanted) {
        CControlUI *row = Realise(i);
        if (!row)
            continue;
        const Rect &pad = row->GetPadding();
        int top = area.top + offsets_[i] - scroll;
        // The row's place in the column includes its padding, so the padding comes off both sizes
        // here; a fixed width can only make the row narrower.
        int width = rowWidth - pad.left - pad.right;
        if (row->GetFixedWidth() > 0)
            width = std::min(width, row->GetFixedWidth());
        row->SetPos({left + pad.left, top + pad.top, left + pad.left + width,
                     top + offsets_[i + 1] - offsets_[i] - pad.bottom});
        shown_.push_back(row);
    }
    // The list's own rows that left the view keep no stale place.
    if (!source_)
        for (CControlUI *row : before)
            if (std::find(shown_.begin(), shown_.end(), row) == shown_.end())
                row->SetPos({});
}

// The header moves sideways with the rows.
void CListBodyUI::OnScrolled() {
    list_.SetPos(list_.GetPos());
    Invalidate();
}

void CListBodyUI::EnsureRowVisible(int index) {
    if (index < 0 || index >= GetRowCount())
        return;
    // Pending changes are laid out first, so that offsets_ describes the current rows.
    if (manager_)
        manager_->LayoutIfNeeded();
    if (offsets_.size() != static_cast<std::size_t>(GetRowCount()) + 1)
        return; // never laid out
    int view = ChildArea().Height(), scroll = GetScrollPos();
    // Scrolls no further than needed. In a view of 100 at scroll 0, a row at 300 to 330 gives 230,
    // which puts it at the bottom. A row at 300 to 450 doesn't fit, so its top wins: 300.
    int top = offsets_[index], bottom = offsets_[index + 1];
    if (top < scroll)
        SetScrollPos(top);
    else if (bottom > scroll + view)
        SetScrollPos(std::min(top, bottom - view));
}

CControlUI *CListBodyUI::FindControlAt(Point p) {
    if (!visible_ || !pos_.Contains(p))
        return nullptr;
    // The scroll bars are painted over the rows, so they are asked first. After them only the rows
    // in view are asked, the last painted first.
    if (CControlUI *hit = FindInScrollBars(p))
        return hit;
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (CControlUI *hit = (*it)->FindControlAt(p))
            return hit;
    return mouseEnabled_ ? this : nullptr;
}

void CListBodyUI::DoPaint(Canvas &canvas, const Rect &dirty) {
    if (!pos_.Intersects(dirty))
        return;
    PaintBkColor(canvas);
    PaintBkImage(canvas);
    // A row half scrolled out has a position that reaches beyond the body, so the rows are clipped
    // to it. The border is drawn after the clip is lifted, on top of the rest.
    Rect clip = pos_.Intersect(dirty);
    canvas.PushClip(clip);
    for (CControlUI *row : shown_)
        row->DoPaint(canvas, clip);
    PaintScrollBars(canvas, clip);
    canvas.PopClip();
    PaintBorder(canvas);
}

// ===========================================================================
// CListUI
// ===========================================================================

CListUI::CListUI() {
    keyboardEnabled_ = true;
    header_ = new CListHeaderUI();
    header_->SetVisible(false); // shown once it has columns
    body_ = new CListBodyUI(*this);
    body_->EnableScrollBar(true);
    // The list's own AddAt sorts what it is given into header and body, so these two parts go in
    // through the base class.
    CContainerUI::AddAt(header_, 0);
    CContainerUI::AddAt(body_, 1);
}

bool CListUI::Add(CControlUI *control) {
    return AddAt(control, body_->GetCount());
}

bool CListUI::AddAt(CControlUI *control, std::size_t index) {
    if (!control)
        return false;
    // Header items are appended whatever index was asked for, and the header appears with its
    // first item unless it was set hidden.
    if (dynamic_cast<CListHeaderItemUI *>(control)) {
        header_->Add(control);
        header_->SetVisible(!headerHidden_);
        return true;
    }
    if (auto *header = dynamic_cast<CListHeaderUI *>(control)) {
        // A skin's own header: its items join ours, and its look replaces ours.
        while (header->CContainerUI::GetCount() > 0)
            header_->Add(header->Detach(header->CContainerUI::GetItemAt(0)).release());
        // Once hidden stays hidden: an invisible header from the skin also keeps ours from
        // appearing when items are added later.
        headerHidden_ = headerHidden_ || !header->IsVisible();
        header_->SetVisible(header_->CContainerUI::GetCount() > 0 && !headerHidden_);
        // Its items have moved out by now, so only the empty header is destroyed. The caller's
        // pointer is dead after this call.
        delete header;
        return true;
    }
    if (body_->GetDataSource() || !body_->AddAt(control, index))
        return false;
    if (auto *row = dynamic_cast<ListItemBase *>(control))
        row->SetOwner(this);
    // The selection stays with its row: with row 3 selected, inserting at 3 makes it 4. Having no
    // selection, -1, is unaffected.
    if (curSel_ >= static_cast<int>(index))
        ++curSel_;
    Reindex(index);
    return true;
}

bool CListUI::Remove(CControlUI *control) {
    int index = body_->GetDataSource() ? -1 : body_->GetItemIndex(control);
    // Not one of the list's own rows, or the rows belong to a data source: the base class decides.
    if (index < 0)
        return CContainerUI::Remove(control);
    // Removing the selected row clears the selection without a notification; removing one above it
    // moves the index down by one.
    if (index == curSel_)
        curSel_ = -1;
    else if (index < curSel_)
        --curSel_;
    body_->Remove(control);
    Reindex(index);
    return true;
}

// Only the rows go; the header and its columns stay.
void CListUI::RemoveAll() {
    curSel_ = -1;
    body_->RemoveAll();
    body_->SetScrollPos(0);
}

void CListUI::SetDataSource(IListDataSource *source) {
    // The list's own rows have to leave first, since from here on the body's items are to be rows
    // composed by the source.
    RemoveAll();
    body_->SetDataSource(source);
}

void CListUI::ReloadData() {
    // The selection is kept by index, so the source must already report its new count when this is
    // called.
    if (curSel_ >= GetCount())
        curSel_ = -1;
    body_->ReleaseComposedRows();
}

void CListUI::MoveRows(const std::function<int(int)> &newIndexOf) {
    // Updated before the rows move, because PrepareRow marks a row selected by comparing its new
    // index with curSel_.
    if (curSel_ >= 0)
        curSel_ = newIndexOf(curSel_);
    if (curSel_ >= GetCount())
        curSel_ = -1;
    body_->MoveComposedRows(newIndexOf);
}

CControlUI *CListUI::GetItemAt(int index) const {
    return body_->GetRow(index);
}

void CListUI::PrepareRow(CControlUI *row, int index) {
    // Other kinds of control are still shown as rows, but have no index or selected state.
    auto *item = dynamic_cast<ListItemBase *>(row);
    if (!item)
        return;
    item->SetOwner(this);
    item->SetIndex(index);
    item->Select(index == curSel_);
}

void CListUI::Reindex(std::size_t from) {
    // Rows that aren't list items get no index but still take one up, so an index is always the
    // position in the body.
    for (std::size_t i = from; i < body_->GetCount(); ++i)
        if (auto *row = dynamic_cast<ListItemBase *>(body_->GetItemAt(i)))
            row->SetIndex(static_cast<int>(i));
}

void CListUI::EnsureVisible(int index) {
    body_->EnsureRowVisible(index);
}

bool CListUI::SelectItem(int index, bool notify) {
    // Selecting the current row again changes and notifies nothing, yet counts as success; -1 with
    // nothing selected returns false.
    if (index == curSel_)
        return index >= 0;
    int old = curSel_;
    if (auto *row = dynamic_cast<ListItemBase *>(GetItemAt(old)))
        row->Select(false);
    // The list's own rows must be list items; a data source's rows are
    // selected by index whether or not they exist yet.
    bool selectable = index >= 0 && index < GetCount() &&
                      (GetDataSource() || dynamic_cast<ListItemBase *>(GetItemAt(index)));
    // An unusable index clears the selection, so passing -1 deselects. No notification is sent for
    // it.
    if (!selectable) {
        curSel_ = -1;
        return false;
    }
    // Set before the row is brought into view, because a row composed on the way is marked by
    // comparing with curSel_.
    curSel_ = index;
    EnsureVisible(index); // a data source's row is made here, marked selected
    // The row may not exist, for instance before a first layout; the cast of a null pointer is
    // null and the selection stands by index alone.
    if (auto *row = dynamic_cast<ListItemBase *>(GetItemAt(index)))
        row->Select(true);
    if (notify && manager_)
        manager_->SendNotify(this, notify::kItemSelect, static_cast<WPARAM>(index),
                             static_cast<LPARAM>(old));
    return true;
}

// Works for single columns and for grids with perLine items to a line. Returns -1 when there is
// nothing to move to or the key doesn't navigate, otherwise an index clamped to the items. With 10
// items, 3 to a line, Down from 8 aims at 11 and lands on 9. Without a current item the arrow and
// page keys go to the first.
int NavigationTarget(UINT key, int current, int count, int perLine, int linesPerPage) {
    if (count <= 0)
        return -1;
    perLine = std::max(1, perLine);
    const int page = std::max(1, linesPerPage) * perLine;
    int target;
    switch (key) {
    case VK_UP:
        target = current < 0 ? 0 : current - perLine;
        break;
    case VK_DOWN:
        target = current < 0 ? 0 : current + perLine;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // In a single column the sideways keys don't navigate.
        if (perLine == 1)
            return -1;
        target = current < 0 ? 0 : current + (key == VK_LEFT ? -1 : 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    case VK_PRIOR:
        target = current < 0 ? 0 : current - page;
        break;
    case VK_NEXT:
        target = current < 0 ? 0 : current + page;
        break;
    default:
        return -1;
    }
    return std::clamp(target, 0, count - 1);
}

int CListUI::LinesPerPage() const {
    // An estimate from the standard item height, not the rows' real heights: a view of 100 with
    // items of 30 gives 3. Both limits of 1 guard against dividing by zero and a page that doesn't
    // move.
    return std::max(1, body_->ViewHeight() / std::max(1, info_.itemHeight));
}

void CListUI::DoEvent(TEventUI &e) {
    if (e.type != UiEvent::KeyDown) {
        CVerticalLayoutUI::DoEvent(e);
        return;
    }
    if (e.key == VK_RETURN) {
        // A data source's selected row may be scrolled out of view and so have no control yet,
        // which is why this comes before the lookup.
        EnsureVisible(curSel_);
        if (CControlUI *row = GetItemAt(curSel_))
            row->Activate();
        return;
    }
    // The list is a single column, so Left and Right do nothing. A key that isn't used here ends
    // here too and doesn't reach the base class.
    int target = NavigationTarget(e.key, curSel_, GetCount(), 1, LinesPerPage());
    if (target >= 0)
        SelectItem(target);
}

// Adds up fixed widths only; a visible column without one counts as 0. The body uses the sum as
// the least width of its content.
int CListUI::ColumnsWidth() const {
    int width = 0;
    for (std::size_t i = 0; i < header_->CContainerUI::GetCount(); ++i) {
        CControlUI *item = header_->CContainerUI::GetItemAt(i);
        if (item->IsVisible())
            width += item->GetFixedWidth();
    }
    return width;
}

void CListUI::Arrange() {
    // Header and body get their places first; the code below then corrects the header for the
    // sideways scroll.
    ArrangeLinear(true);
    // Scrolled sideways, the header moves with the rows and spans the columns.
    int shift = body_->GetHorizontalScrollPos();
    Rect header = header_->GetPos();
    // A header at 0, 300 wide, with columns of 500 and a scroll of 50 ends up from -50 to 450.
    if (header_->IsVisible() && (shift > 0 || ColumnsWidth() > header.Width()))
        header_->SetPos({header.left - shift, header.top,
                         header.left - shift + std::max(header.Width(), ColumnsWidth()),
                         header.bottom});
    info_.columns.clear();
    // With the header hidden the columns still divide the rows, counted from the list's inner left
    // edge less the scroll.
    int x = (header_->IsVisible() ? header_->GetPos().left : pos_.left + inset_.left - shift);
    for (std::size_t i = 0; i < header_->CContainerUI::GetCount(); ++i) {
        CControlUI *item = header_->CContainerUI::GetItemAt(i);
        if (!item->IsVisible())
            continue;
        int w = item->GetFixedWidth();
        // A column without a fixed width takes the one the header's layout gave it. A hidden
        // header gives none, so the column stays 0 wide.
        if (w <= 0 && header_->IsVisible())
            w = item->GetPos().Width();
        info_.columns.emplace_back(x, x + w);
        x += w;
    }
}

bool SetListInfoAttribute(ListInfo &info, std::string_view name, std::string_view value,
                          AttrContext &ctx) {
    static const AttrEntry<ListInfo> kTable[] = {
        IntField<&ListInfo::font>("itemfont"),
        IntField<&ListInfo::itemHeight>("itemheight"),
        RectField<&ListInfo::textPadding>("itemtextpadding"),
        ColourField<&ListInfo::textColor>("itemtextcolor"),
        ColourField<&ListInfo::bkColor>("itembkcolor"),
        ColourField<&ListInfo::selectedTextColor>("itemselectedtextcolor"),
        ColourField<&ListInfo::selectedBkColor>("itemselectedbkcolor"),
        ColourField<&ListInfo::hotTextColor>("itemhottextcolor"),
        ColourField<&ListInfo::hotBkColor>("itemhotbkcolor"),
        ColourField<&ListInfo::disabledTextColor>("itemdisabledtextcolor"),
        {"itemalign",
         [](ListInfo &i, std::string_view, std::string_view v, AttrContext &) {
             // Both bits are cleared first so that a later value replaces an earlier one; anything
             // but center and right means left. The other style bits are kept.
             i.textStyle &= ~(kTextCenter | kTextRight);
             i.textStyle |= v == "center" ? kTextCenter : v == "right" ? kTextRight : 0u;
         }},
    };
    return ApplyFromTable(kTable, info, name, value, ctx);
}

bool CListUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CListUI;
    static const AttrEntry<C> kTable[] = {
        {"header",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             if (v != "hidden" && v != "show") {
                 x.ReportBad(n, v, "show or hidden");
                 return;
             }
             // Remembered apart from the visibility, because "show" doesn't reveal a header that
             // has no items yet; AddAt consults the flag when they arrive.
             c.headerHidden_ = v == "hidden";
             c.header_->SetVisible(!c.headerHidden_ && c.header_->CContainerUI::GetCount() > 0);
         }},
        {"hscrollbar",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             bool b;
             // b is set only when the value parses, so a bad one leaves the scroll bar as it was.
             if (x.Bool(n, v, b))
                 c.body_->EnableHorizontalScrollBar(b);
         }},
    };
    // The list's own names are tried first, then the row settings kept in info_, then those of the
    // layout.
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           SetListInfoAttribute(info_, name, value, ctx) ||
           CVerticalLayoutUI::SetAttribute(name, value, ctx);
}

} // namespace ui
