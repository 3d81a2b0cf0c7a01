/*
 * Shows the text of the selected item in a closed box and opens a popup list of all items below or
 * above it. The items are children of the combo; the popup owns none of them, but measures,
 * places, paints and hit-tests them through its reference to the combo. DropDown creates the popup
 * and lends it to the paint manager, and CloseUp takes it back. The selected index must follow
 * each insertion and removal, and the popup is closed before items are removed or the selection
 * changes.
 */
#include "platform/ui/combo.h"

#include <algorithm>

#include "platform/ui/notify_types.h"
#include "platform/ui/paint_manager.h"

namespace ui {

// ===========================================================================
// CComboDropUI
// ===========================================================================

int CComboDropUI::ContentHeight() const {
    int h = 0;
    for (std::size_t i = 0; i < combo_.GetCount(); ++i) {
        CControlUI *item = combo_.GetItemAt(i);
        if (item->IsVisible())
            h += item->EstimateSize({pos_.Width(), 0}).cy;
    }
    // Two pixels for the frame: three visible rows of 20 give 62.
    return h + 2;
}

void CComboDropUI::SetPos(const Rect &rc) {
    // ContentHeight measures against pos_, so the base class receives the new rectangle first.
    CControlUI::SetPos(rc);
    int range = std::max(0, ContentHeight() - rc.Height());
    // Re-clamping here lets callers change scroll_ freely and then call SetPos. Content of 202 in
    // a height of 102 allows 0 to 100.
    scroll_ = std::clamp(scroll_, 0, range);
    int y = rc.top + 1 - scroll_;
    for (std::size_t i = 0; i < combo_.GetCount(); ++i) {
        CControlUI *item = combo_.GetItemAt(i);
        if (!item->IsVisible())
            continue;
        int h = item->EstimateSize({rc.Width(), 0}).cy;
        item->SetPos({rc.left + 1, y, rc.right - 1, y + h});
        y += h;
    }
}

CControlUI *CComboDropUI::FindControlAt(Point p) {
    // Scrolled-out rows keep rectangles outside the popup, so the popup's own bounds are tested
    // before any row.
    if (!pos_.Contains(p))
        return nullptr;
    for (std::size_t i = 0; i < combo_.GetCount(); ++i)
        if (CControlUI *hit = combo_.GetItemAt(i)->FindControlAt(p))
            return hit;
    return this;
}

void CComboDropUI::DoPaint(Canvas &canvas, const Rect &dirty) {
    canvas.FillRect(pos_, 0xFFFFFFFF);
    // Rows that are partly scrolled out are cut inside the frame, which is drawn after the clip is
    // lifted.
    canvas.PushClip(pos_.Deflate({1, 1, 1, 1}));
    for (std::size_t i = 0; i < combo_.GetCount(); ++i) {
        CControlUI *item = combo_.GetItemAt(i);
        if (item->IsVisible())
            item->DoPaint(canvas, dirty);
    }
    canvas.PopClip();
    canvas.StrokeRect(pos_, 1, 0xFF999999);
}

void CComboDropUI::DoEvent(TEventUI &e) {
    if (e.type == UiEvent::ScrollWheel) {
        // One wheel notch is 120 and moves by one item height; a positive delta scrolls towards
        // the top.
        scroll_ -= e.wheelDelta / 120 * combo_.GetListInfo().itemHeight;
        SetPos(pos_);
        Invalidate();
        return;
    }
    CControlUI::DoEvent(e);
}

// ===========================================================================
// CComboUI
// ===========================================================================

CComboUI::CComboUI() {
    keyboardEnabled_ = true;
    bkColor_ = 0xFFFFFFFF;
    borderColor_ = 0xFFAAAAAA;
    borderSize_ = 1;
    // The 20 pixels on the right keep the text clear of the arrow, which spans 14 to 6 pixels from
    // that edge.
    textPadding_ = {4, 0, 20, 0};
}

CComboUI::~CComboUI() {
    // The manager holds a plain pointer to the popup, so it must let go before drop_ is destroyed.
    if (drop_ && manager_)
        manager_->ClosePopup();
}

bool CComboUI::AddAt(CControlUI *control, std::size_t index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    if (auto *row = dynamic_cast<ListItemBase *>(control))
        row->SetOwner(this);
    // An item put at or before the selected one pushes it along: inserting at 1 turns selection 2
    // into 3.
    if (curSel_ >= static_cast<int>(index))
        ++curSel_;
    Reindex();
    return true;
}

bool CComboUI::Remove(CControlUI *control) {
    int index = GetItemIndex(control);
    if (index < 0)
        return false;
    CloseUp();
    // Removing the selected item leaves no selection and sends no notification; removing an
    // earlier one moves the index down, from 3 to 2 for example.
    if (index == curSel_)
        curSel_ = -1;
    else if (index < curSel_)
        --curSel_;
    CContainerUI::Remove(control);
    Reindex();
    return true;
}

void CComboUI::RemoveAll() {
    CloseUp();
    curSel_ = -1;
    CContainerUI::RemoveAll();
}

void CComboUI::Reindex() {
    for (std::size_t i = 0; i < GetCount(); ++i)
        if (auto *row = dynamic_cast<ListItemBase *>(GetItemAt(i)))
            row->SetIndex(static_cast<int>(i));
}

const std::string &CComboUI::GetText() const {
    // The clamp keeps -1 from becoming a huge unsigned index; without a selection the combo's own
    // text is returned.
    CControlUI *item = GetItemAt(static_cast<std::size_t>(std::max(0, curSel_)));
    return curSel_ >= 0 && item ? item->GetText() : text_;
}

// Closes the popup even when nothing changes. Choosing the current item again returns true without
// notifying. An index with no list row behind it clears the selection, returns false and sends
// nothing.
bool CComboUI::SelectItem(int index, bool notify) {
    CloseUp();
    if (index == curSel_)
        return index >= 0;
    int old = curSel_;
    if (auto *row = dynamic_cast<ListItemBase *>(GetItemAt(static_cast<std::size_t>(old)));
        row && old >= 0)
        row->Select(false);
    auto *row = index >= 0
                    ? dynamic_cast<ListItemBase *>(GetItemAt(static_cast<std::size_t>(index)))
                    : nullptr;
    if (!row) {
        curSel_ = -1;
        Invalidate();
        return false;
    }
    curSel_ = index;
    row->Select(true);
    Invalidate();
    // Sent after the state is updated, so a handler sees the new selection. It carries the new
    // index and the old one, which is -1 if nothing was selected.
    if (notify && manager_)
        manager_->SendNotify(this, notify::kItemSelect, static_cast<WPARAM>(index),
                             static_cast<LPARAM>(old));
    return true;
}

void CComboUI::DropDown() {
    if (drop_ || !manager_ || GetCount() == 0)
        return;
    drop_ = std::make_unique<CComboDropUI>(*this);
    Size client = manager_->GetClientSize();
    int height = std::min(dropHeight_, drop_->ContentHeight());
    Rect below{pos_.left, pos_.bottom, pos_.right, pos_.bottom + height};
    // Flips above only if the list overruns the window below and fits above. With the combo at 350
    // to 380, a list of 100 and a window of 400, it takes 250 to 350.
    if (below.bottom > client.cy && pos_.top - height >= 0)
        below = {pos_.left, pos_.top - height, pos_.right, pos_.top};
    // The callback frees the popup when the manager closes it, which lets DropDown open a new one.
    manager_->OpenPopup(drop_.get(), [this] {
        drop_.reset();
        Invalidate();
    });
    drop_->SetPos(below);
    manager_->SendNotify(this, notify::kDropDown);
}

void CComboUI::CloseUp() {
    if (drop_ && manager_)
        manager_->ClosePopup();
    // Has no effect if the close callback already emptied drop_, and covers a combo without a
    // manager.
    drop_.reset();
}

void CComboUI::SetPos(const Rect &rc) {
    // Skips the container's layout on purpose, because only the popup places the items.
    CControlUI::SetPos(rc);
}

CControlUI *CComboUI::FindControlAt(Point p) {
    // Items are not hit through the closed box; their rectangles belong to the popup.
    return CControlUI::FindControlAt(p);
}

void CComboUI::DoPaint(Canvas &canvas, const Rect &dirty) {
    if (!pos_.Intersects(dirty))
        return;
    PaintBkColor(canvas);
    // Falls from pushed to hot to normal, moving on whenever an image was not drawn.
    if (!(click_.held() && DrawSkinImage(canvas, pushedImage_)) &&
        !(click_.hot() && DrawSkinImage(canvas, hotImage_)))
        DrawSkinImage(canvas, normalImage_);
    canvas.DrawText(pos_.Deflate(textPadding_), GetText(),
                    enabled_ ? textColor_ : disabledTextColor_, ResolveFont(font_),
                    textStyle_ | kTextEndEllipsis);
    // The drop-down arrow.
    int cx = pos_.right - 10, cy = pos_.top + pos_.Height() / 2;
    // Four one-pixel rows of widths 8, 6, 4 and 2 make the triangle.
    for (int i = 0; i < 4; ++i)
        canvas.FillRect({cx - 4 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i}, 0xFF666666);
    PaintBorder(canvas);
}

void CComboUI::DoEvent(TEventUI &e) {
    if (!enabled_) {
        CContainerUI::DoEvent(e);
        return;
    }
    switch (e.type) {
    case UiEvent::KeyDown:
        // Both arrows select item 0 when nothing is selected. In an empty list Down asks for -1,
        // which is already current. Key presses end here and do not reach the base class.
        if (e.key == VK_UP)
            SelectItem(std::max(0, curSel_ - 1));
        else if (e.key == VK_DOWN)
            SelectItem(std::min(static_cast<int>(GetCount()) - 1, curSel_ + 1));
        else if (e.key == VK_RETURN || e.key == VK_SPACE || e.key == VK_F4)
            IsDropped() ? CloseUp() : DropDown();
        return;
    case UiEvent::ButtonDown:
        click_.Handle(*this, e);
        IsDropped() ? CloseUp() : DropDown();
        return;
    case UiEvent::MouseEnter:
    case UiEvent::MouseLeave:
    case UiEvent::MouseMove:
    case UiEvent::ButtonUp:
        click_.Handle(*this, e);
        return;
    case UiEvent::KillFocus:
        // Losing focus closes the list, and the base class still gets the event.
        CloseUp();
        break;
    default:
        break;
    }
    CContainerUI::DoEvent(e);
}

bool CComboUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CComboUI;
    static const AttrEntry<C> kTable[] = {
        {"dropboxsize",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             Size s;
             // Only the height is kept, as the list takes the combo's width; a value that fails to
             // parse leaves the old height.
             if (x.SizeValue(n, v, s))
                 c.dropHeight_ = s.cy;
         }},
        ImageField<&C::normalImage_>("normalimage"),
        ImageField<&C::hotImage_>("hotimage"),
        ImageField<&C::pushedImage_>("pushedimage"),
    };
    // The first handler that accepts the name wins: own attributes, then list settings, then the
    // container's.
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           SetListInfoAttribute(info_, name, value, ctx) ||
           CContainerUI::SetAttribute(name, value, ctx);
}

} // namespace ui
