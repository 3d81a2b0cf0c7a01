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
    switch (e.type) {
    case UiEvent::MouseEnter:
    case UiEvent::MouseLeave:
    case UiEvent::MouseMove:
    case UiEvent::ButtonUp:
        click_.Handle(self, e);
        return true;
    case UiEvent::ButtonDown: {
        click_.Handle(self, e);
        CPaintManager *manager = self.GetManager();
        if (manager)
            manager->SendNotify(&self, notify::kItemClick);
        if (owner_)
            owner_->SelectItem(index_);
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
    Color c = selected_ && info.selectedBkColor                     ? info.selectedBkColor
              : click_.hot() && info.hotBkColor && self.IsEnabled() ? info.hotBkColor
                                                                    : info.bkColor;
    if (self.GetBkColor() && !selected_ && !click_.hot())
        c = self.GetBkColor();
    if (c != 0)
        canvas.FillRect(self.GetPos(), Opaque(c));
}

Color ListItemBase::ItemTextColor(const CControlUI &self) const {
    if (!owner_)
        return self.GetTextColor();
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
    if (!row.IsVisible() || !row.IsEnabled())
        return false;
    if (CPaintManager *m = row.GetManager())
        m->SendNotify(&row, notify::kItemActivate);
    return true;
}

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
    unsigned style =
        textStyle_ != (kTextLeft | kTextVCenter | kTextSingleLine) ? textStyle_ : info.textStyle;
    Rect pad = textPadding_ == Rect{} ? info.textPadding : textPadding_;
    int font = font_ >= 0 ? font_ : info.font;
    canvas.DrawText(pos_.Deflate(pad), text_, ItemTextColor(*this), ResolveFont(font), style);
}

const std::string &CListTextElementUI::GetText(int column) const {
    static const std::string kEmpty;
    return column >= 0 && column < static_cast<int>(cells_.size()) ? cells_[column] : kEmpty;
}

void CListTextElementUI::SetText(int column, std::string_view text) {
    if (column < 0)
        return;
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
        {"sepimage", [](C &c, std::string_view v,
                        AttrContext &x) { c.SetImageAttr(c.sepImage_, "sepimage", v, x); }},
        {"sepwidth",
         [](C &c, std::string_view v, AttrContext &x) { x.Int("sepwidth", v, c.sepWidth_); }},
    };
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CLabelUI::SetAttribute(name, value, ctx);
}

CListHeaderUI::CListHeaderUI() {
    bkColor_ = 0xFFF3F3F3;
}

Size CListHeaderUI::EstimateSize(Size available) {
    if (fixedHeight_ > 0)
        return {fixedWidth_, fixedHeight_};
    int h = 0;
    for (std::size_t i = 0; i < CContainerUI::GetCount(); ++i)
        h = std::max(h, CContainerUI::GetItemAt(i)->EstimateSize(available).cy);
    return {fixedWidth_, h > 0 ? h : 25};
}

// ===========================================================================
// CListUI
// ===========================================================================

CListUI::CListUI() {
    keyboardEnabled_ = true;
    header_ = new CListHeaderUI();
    header_->SetVisible(false); // shown once it has columns
    body_ = new CVerticalLayoutUI();
    body_->EnableScrollBar(true);
    CContainerUI::AddAt(header_, 0);
    CContainerUI::AddAt(body_, 1);
}

bool CListUI::Add(CControlUI *control) {
    return AddAt(control, body_->GetCount());
}

bool CListUI::AddAt(CControlUI *control, std::size_t index) {
    if (!control)
        return false;
    if (dynamic_cast<CListHeaderItemUI *>(control)) {
        header_->Add(control);
        header_->SetVisible(!headerHidden_);
        return true;
    }
    if (auto *header = dynamic_cast<CListHeaderUI *>(control)) {
        // A skin's own header: its items join ours, and its look replaces ours.
        while (header->CContainerUI::GetCount() > 0)
            header_->Add(header->Detach(header->CContainerUI::GetItemAt(0)).release());
        headerHidden_ = headerHidden_ || !header->IsVisible();
        header_->SetVisible(header_->CContainerUI::GetCount() > 0 && !headerHidden_);
        delete header;
        return true;
    }
    if (!body_->AddAt(control, index))
        return false;
    if (auto *row = dynamic_cast<ListItemBase *>(control))
        row->SetOwner(this);
    if (curSel_ >= static_cast<int>(index))
        ++curSel_;
    Reindex(index);
    return true;
}

bool CListUI::Remove(CControlUI *control) {
    int index = body_->GetItemIndex(control);
    if (index < 0)
        return CContainerUI::Remove(control);
    if (index == curSel_)
        curSel_ = -1;
    else if (index < curSel_)
        --curSel_;
    body_->Remove(control);
    Reindex(index);
    return true;
}

void CListUI::RemoveAll() {
    curSel_ = -1;
    body_->RemoveAll();
    body_->SetScrollPos(0);
}

CControlUI *CListUI::GetItemAt(int index) const {
    return index < 0 ? nullptr : body_->GetItemAt(static_cast<std::size_t>(index));
}

void CListUI::Reindex(std::size_t from) {
    for (std::size_t i = from; i < body_->GetCount(); ++i)
        if (auto *row = dynamic_cast<ListItemBase *>(body_->GetItemAt(i)))
            row->SetIndex(static_cast<int>(i));
}

void CListUI::EnsureVisible(int index) {
    if (manager_)
        manager_->LayoutIfNeeded();
    body_->EnsureVisible(GetItemAt(index));
}

bool CListUI::SelectItem(int index, bool notify) {
    if (index == curSel_)
        return index >= 0;
    int old = curSel_;
    if (auto *row = dynamic_cast<ListItemBase *>(GetItemAt(old)))
        row->Select(false);
    auto *row = dynamic_cast<ListItemBase *>(GetItemAt(index));
    if (!row) {
        curSel_ = -1;
        return false;
    }
    curSel_ = index;
    row->Select(true);
    EnsureVisible(index);
    if (notify && manager_)
        manager_->SendNotify(this, notify::kItemSelect, static_cast<WPARAM>(index),
                             static_cast<LPARAM>(old));
    return true;
}

void CListUI::DoEvent(TEventUI &e) {
    if (e.type != UiEvent::KeyDown) {
        CVerticalLayoutUI::DoEvent(e);
        return;
    }
    int count = GetCount();
    int page = std::max(1, body_->GetPos().Height() / std::max(1, info_.itemHeight));
    int target = curSel_;
    switch (e.key) {
    case VK_UP:
        target = std::max(0, curSel_ - 1);
        break;
    case VK_DOWN:
        target = std::min(count - 1, curSel_ + 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    case VK_PRIOR:
        target = std::max(0, curSel_ - page);
        break;
    case VK_NEXT:
        target = std::min(count - 1, curSel_ + page);
        break;
    case VK_RETURN:
        if (CControlUI *row = GetItemAt(curSel_))
            row->Activate();
        return;
    default:
        return;
    }
    if (count > 0)
        SelectItem(target);
}

void CListUI::Arrange() {
    ArrangeLinear(true);
    info_.columns.clear();
    int x = pos_.left + inset_.left;
    for (std::size_t i = 0; i < header_->CContainerUI::GetCount(); ++i) {
        CControlUI *item = header_->CContainerUI::GetItemAt(i);
        if (!item->IsVisible())
            continue;
        int w = item->GetFixedWidth();
        if (w <= 0 && header_->IsVisible())
            w = item->GetPos().Width();
        info_.columns.emplace_back(x, x + w);
        x += w;
    }
}

bool CListUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CListUI;
    static const AttrEntry<C> kTable[] = {
        {"header",
         [](C &c, std::string_view v, AttrContext &x) {
             if (v != "hidden" && v != "show") {
                 x.ReportBad("header", v, "show or hidden");
                 return;
             }
             c.headerHidden_ = v == "hidden";
             c.header_->SetVisible(!c.headerHidden_ && c.header_->CContainerUI::GetCount() > 0);
         }},
        {"itemfont",
         [](C &c, std::string_view v, AttrContext &x) { x.Int("itemfont", v, c.info_.font); }},
        {"itemheight", [](C &c, std::string_view v,
                          AttrContext &x) { x.Int("itemheight", v, c.info_.itemHeight); }},
        {"itemtextpadding",
         [](C &c, std::string_view v, AttrContext &x) {
             x.RectValue("itemtextpadding", v, c.info_.textPadding);
         }},
        {"itemtextcolor", [](C &c, std::string_view v,
                             AttrContext &x) { x.Colour("itemtextcolor", v, c.info_.textColor); }},
        {"itembkcolor", [](C &c, std::string_view v,
                           AttrContext &x) { x.Colour("itembkcolor", v, c.info_.bkColor); }},
        {"itemselectedtextcolor",
         [](C &c, std::string_view v, AttrContext &x) {
             x.Colour("itemselectedtextcolor", v, c.info_.selectedTextColor);
         }},
        {"itemselectedbkcolor",
         [](C &c, std::string_view v, AttrContext &x) {
             x.Colour("itemselectedbkcolor", v, c.info_.selectedBkColor);
         }},
        {"itemhottextcolor",
         [](C &c, std::string_view v, AttrContext &x) {
             x.Colour("itemhottextcolor", v, c.info_.hotTextColor);
         }},
        {"itemhotbkcolor",
         [](C &c, std::string_view v, AttrContext &x) {
             x.Colour("itemhotbkcolor", v, c.info_.hotBkColor);
         }},
        {"itemdisabledtextcolor",
         [](C &c, std::string_view v, AttrContext &x) {
             x.Colour("itemdisabledtextcolor", v, c.info_.disabledTextColor);
         }},
        {"itemalign",
         [](C &c, std::string_view v, AttrContext &) {
             c.info_.textStyle &= ~(kTextCenter | kTextRight);
             c.info_.textStyle |= v == "center" ? kTextCenter : v == "right" ? kTextRight : 0u;
         }},
    };
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CVerticalLayoutUI::SetAttribute(name, value, ctx);
}

} // namespace ui
