/*
 * Lays out, scrolls, paints and hit-tests a tree of child controls. Layout starts in SetPos, which
 * hands the new rectangle to the virtual Arrange; the linear form measures the children, settles
 * the scroll bars in FitScrollBars and then places each child. Scrolling has no drawing offset of
 * its own: a bar stores its position and calls OnScrolled, which runs the layout again with the
 * children shifted by that position. Painting and hit testing can therefore use the children's
 * rectangles as they stand. The tab layout reuses the stacked arrangement and picks its page
 * through child visibility.
 */
#include "platform/ui/container.h"

#include <algorithm>
#include <climits>

#include "platform/ui/layout.h"
#include "platform/ui/paint_manager.h"

namespace ui {

// ===========================================================================
// CScrollBarUI
// ===========================================================================

CScrollBarUI::CScrollBarUI() {
    bkColor_ = 0xFFF0F0F0;
}

// A negative range counts as 0. The new range is stored before the position is pulled back,
// because SetScrollPos clamps against it; that pull-back notifies the owner like any other move.
void CScrollBarUI::SetScrollRange(int range) {
    range_ = std::max(0, range);
    if (pos_value_ > range_)
        SetScrollPos(range_);
}

void CScrollBarUI::SetScrollPos(int pos) {
    pos = std::clamp(pos, 0, range_);
    // This early return also ends the recursion: the owner's layout sets the range again, which
    // may come back here with a position that no longer changes.
    if (pos == pos_value_)
        return;
    // Stored before the owner is called, since its layout reads the position back from the bar.
    pos_value_ = pos;
    if (owner_)
        owner_->OnScrolled();
}

int CScrollBarUI::TrackLength() const {
    return horizontal_ ? GetPos().Width() : GetPos().Height();
}

// The thumb's share of the track is page / (page + range), and its offset is the position's share
// of the free track. With a track of 200, a page of 200 and a range of 600 the thumb is 50 long,
// leaving 150 free; position 300 puts it 75 from the start.
Rect CScrollBarUI::ThumbRect() const {
    const Rect &track = GetPos();
    int length = TrackLength();
    // With nothing to scroll the thumb fills the track, and the division by range_ below is not
    // reached.
    if (range_ <= 0)
        return track;
    // The products are taken in long long because a pixel length times a long content's range can
    // overflow an int.
    int thumb = std::max(kMinThumbLength, static_cast<int>(static_cast<long long>(length) * page_ /
                                                           std::max(1, page_ + range_)));
    // On a track shorter than the minimum thumb length the thumb shrinks to the track, so that
    // length - thumb does not go negative.
    thumb = std::min(thumb, length);
    int start = static_cast<int>(static_cast<long long>(length - thumb) * pos_value_ / range_);
    if (horizontal_)
        return {track.left + start, track.top, track.left + start + thumb, track.bottom};
    return {track.left, track.top + start, track.right, track.top + start + thumb};
}

void CScrollBarUI::DoEvent(TEventUI &e) {
    Rect thumb = ThumbRect();
    int thumbStart = horizontal_ ? thumb.left : thumb.top;
    switch (e.type) {
    case UiEvent::ButtonDown:
        if (thumb.Contains(e.pt)) {
            dragging_ = true;
            // Remembers where inside the thumb the pointer took hold, so the first move does not
            // make the thumb jump to the pointer.
            dragOffset_ = Along(e.pt) - thumbStart;
        } else {
            // A press beside the thumb moves one page towards the pointer; SetScrollPos clamps the
            // result at either end.
            SetScrollPos(pos_value_ + (Along(e.pt) < thumbStart ? -page_ : page_));
        }
        return;
    case UiEvent::MouseMove:
        if (dragging_) {
            int trackStart = horizontal_ ? GetPos().left : GetPos().top;
            // Reverses the formula in ThumbRect: the thumb's wanted offset times the range,
            // divided by the free track. With 150 free and a range of 600, a thumb dragged to
            // offset 75 gives position 300.
            int free = TrackLength() - (horizontal_ ? thumb.Width() : thumb.Height());
            // Nothing is free when the thumb fills the track; the check avoids dividing by zero.
            if (free > 0)
                SetScrollPos(static_cast<int>(
                    static_cast<long long>(Along(e.pt) - dragOffset_ - trackStart) * range_ /
                    free));
        }
        return;
    case UiEvent::ButtonUp:
        dragging_ = false;
        return;
    case UiEvent::MouseEnter:
    case UiEvent::MouseLeave:
        hot_ = e.type == UiEvent::MouseEnter;
        Invalidate();
        return;
    // The bar does not scroll itself here: the owner gets the event and decides which of its bars
    // moves, so the wheel acts the same over the bar as over the content.
    case UiEvent::ScrollWheel:
        if (owner_)
            owner_->Event(e);
        return;
    default:
        CControlUI::DoEvent(e);
    }
}

void CScrollBarUI::PaintStatusImage(Canvas &canvas) {
    if (range_ <= 0)
        return;
    Rect thumb = ThumbRect().Deflate({1, 1, 1, 1});
    // A drag keeps the highlight even after the pointer has left the bar.
    canvas.FillRoundRect(thumb, 3, 3, hot_ || dragging_ ? thumbHotColor_ : thumbColor_);
}

bool CScrollBarUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CScrollBarUI;
    static const AttrEntry<C> kTable[] = {
        ColourField<&C::thumbColor_>("thumbcolor"),
        ColourField<&C::thumbHotColor_>("thumbhotcolor"),
        IntField<&C::lineSize_>("linesize"),
        BoolField<&C::horizontal_>("hor"),
    };
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CControlUI::SetAttribute(name, value, ctx);
}

// ===========================================================================
// CContainerUI: children
// ===========================================================================

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    // Children go first while this container is still whole, so that the paint
    // manager forgets them before it forgets the container.
    items_.clear();
    // The bars are kept outside items_ but also have this container as their parent, so they too
    // are destroyed inside the destructor body.
    vscroll_.reset();
    hscroll_.reset();
}

// Goes through the virtual AddAt, so a subclass that overrides only AddAt sees appended children
// as well.
bool CContainerUI::Add(CControlUI *control) {
    return AddAt(control, items_.size());
}

// Ownership passes only on success. A null control or an index past the end returns false and
// leaves the control with the caller; an index equal to the count appends.
bool CContainerUI::AddAt(CControlUI *control, std::size_t index) {
    if (!control || index > items_.size())
        return false;
    items_.emplace(items_.begin() + static_cast<std::ptrdiff_t>(index), control);
    control->SetManager(manager_, this);
    NeedUpdate();
    return true;
}

// Looks only among the direct children and returns null when the control is not one of them.
// Scroll bars are not found here, as they are not in items_.
std::unique_ptr<CControlUI> CContainerUI::Detach(CControlUI *control) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->get() != control)
            continue;
        // The pointer is moved out first, so that erasing the slot does not destroy the control.
        std::unique_ptr<CControlUI> out = std::move(*it);
        items_.erase(it);
        // The manager hears of the control before its links are cut. For a container, SetManager
        // then passes the null manager on to the whole subtree, whose inner parent links stay
        // intact.
        if (manager_)
            manager_->ReapObjects(out.get());
        out->SetManager(nullptr, nullptr);
        NeedUpdate();
        return out;
    }
    return nullptr;
}

// The temporary returned by Detach destroys the child at once, so the caller's pointer is dangling
// after a true result.
bool CContainerUI::Remove(CControlUI *control) {
    return Detach(control) != nullptr;
}

// The children are moved to a local list and destroyed from there. Code that runs during their
// destruction and looks at this container finds it already empty instead of half cleared.
void CContainerUI::RemoveAll() {
    auto old = std::move(items_);
    items_.clear();
    old.clear();
    NeedUpdate();
}

int CContainerUI::GetItemIndex(CControlUI *control) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == control)
            return static_cast<int>(i);
    return -1;
}

CControlUI *CContainerUI::GetItemAt(std::size_t index) const {
    return index < items_.size() ? items_[index].get() : nullptr;
}

void CContainerUI::SetManager(CPaintManager *manager, CControlUI *parent) {
    CControlUI::SetManager(manager, parent);
    for (auto &item : items_)
        item->SetManager(manager, this);
    // The bars need their own pass because they are not in items_.
    for (CScrollBarUI *bar : {vscroll_.get(), hscroll_.get()})
        if (bar)
            bar->SetManager(manager, this);
}

// ===========================================================================
// CContainerUI: layout
// ===========================================================================

namespace {

// Makes or drops one of a container's scroll bars.
void SetUpScrollBar(std::unique_ptr<CScrollBarUI> &bar, bool enable, bool horizontal,
                    CContainerUI *owner, CPaintManager *manager) {
    // Enabling twice keeps the existing bar and its position. A new bar starts hidden;
    // FitScrollBars shows it once the content needs it.
    if (enable && !bar) {
        bar = std::make_unique<CScrollBarUI>();
        bar->SetHorizontal(horizontal);
        bar->SetOwner(owner);
        bar->SetVisible(false);
        bar->SetManager(manager, owner);
    } else if (!enable && bar) {
        // The manager must forget the bar before it is destroyed.
        if (manager)
            manager->ReapObjects(bar.get());
        bar.reset();
    }
}

} // namespace

void CContainerUI::EnableScrollBar(bool vertical) {
    SetUpScrollBar(vscroll_, vertical, false, this, manager_);
    NeedUpdate();
}

void CContainerUI::EnableHorizontalScrollBar(bool enable) {
    SetUpScrollBar(hscroll_, enable, true, this, manager_);
    NeedUpdate();
}

int CContainerUI::GetScrollPos() const {
    return vscroll_ ? vscroll_->GetScrollPos() : 0;
}

// The bar clamps against the range set by the last layout, so a position asked for before the
// content has been laid out can be cut to 0.
void CContainerUI::SetScrollPos(int pos) {
    if (vscroll_)
        vscroll_->SetScrollPos(pos);
}

int CContainerUI::GetHorizontalScrollPos() const {
    return hscroll_ ? hscroll_->GetScrollPos() : 0;
}

void CContainerUI::SetHorizontalScrollPos(int pos) {
    if (hscroll_)
        hscroll_->SetScrollPos(pos);
}

// Repeats the layout with an unchanged rectangle; Arrange picks up the new scroll position. SetPos
// is virtual, so a subclass's own placement is repeated too.
void CContainerUI::OnScrolled() {
    SetPos(pos_);
    Invalidate();
}

void CContainerUI::EnsureVisible(CControlUI *child) {
    if (!child)
        return;
    Rect area = ChildArea();
    const Rect &rc = child->GetPos();
    if (vscroll_) {
        // A child above the area is brought down to its top edge. One below it moves up by its
        // overshoot, but no further than its top allows: in an area 0 to 100, a child at 130 to
        // 160 scrolls by 60, while one at 50 to 250 scrolls by 50 and shows its beginning.
        if (rc.top < area.top)
            SetScrollPos(GetScrollPos() - (area.top - rc.top));
        else if (rc.bottom > area.bottom)
            SetScrollPos(GetScrollPos() + std::min(rc.bottom - area.bottom, rc.top - area.top));
    }
    // The vertical step may have run the layout already, so the rectangle is read again before the
    // horizontal step.
    const Rect &now = child->GetPos();
    if (hscroll_) {
        if (now.left < area.left)
            SetHorizontalScrollPos(GetHorizontalScrollPos() - (area.left - now.left));
        else if (now.right > area.right)
            SetHorizontalScrollPos(GetHorizontalScrollPos() +
                                   std::min(now.right - area.right, now.left - area.left));
    }
}

// The result depends on which bars are visible at the moment, which is why FitScrollBars asks for
// it again after showing one. The max calls keep a container narrower than its bar from getting a
// negative size.
Rect CContainerUI::ChildArea() const {
    Rect area = pos_.Deflate(inset_);
    if (vscroll_ && vscroll_->IsVisible())
        area.right = std::max(area.left, area.right - scrollBarWidth_);
    if (hscroll_ && hscroll_->IsVisible())
        area.bottom = std::max(area.top, area.bottom - scrollBarWidth_);
    return area;
}

// Starts from no bars and adds what is needed. Take an area of 100 by 100, bars 8 wide and content
// 98 wide and 150 tall: the first round shows only the vertical bar, which leaves a width of 92;
// now 98 does not fit, so the second round shows the horizontal bar too.
Rect CContainerUI::FitScrollBars(const std::function<Size(const Rect &)> &contentOf) {
    for (CScrollBarUI *bar : {vscroll_.get(), hscroll_.get()})
        if (bar)
            bar->SetVisible(false);
    Rect area = ChildArea();
    // A bar once shown stays for this pass, so two rounds settle both.
    for (int round = 0; round < 2; ++round) {
        Size content = contentOf(area);
        bool wantV = vscroll_ && !vscroll_->IsVisible() && content.cy > area.Height();
        bool wantH = hscroll_ && !hscroll_->IsVisible() && content.cx > area.Width();
        if (!wantV && !wantH)
            break;
        if (wantV)
            vscroll_->SetVisible(true);
        if (wantH)
            hscroll_->SetVisible(true);
        area = ChildArea();
    }
    // Measured once more because the last round may have narrowed the area, and the content's size
    // can depend on it.
    Size content = contentOf(area);
    if (vscroll_ && vscroll_->IsVisible()) {
        // Each bar lies in the strip just outside the area that ChildArea took off for it. With
        // both shown, the corner between them stays free.
        vscroll_->SetPos({area.right, area.top, area.right + scrollBarWidth_, area.bottom});
        vscroll_->SetPageSize(area.Height());
    }
    if (hscroll_ && hscroll_->IsVisible()) {
        hscroll_->SetPos({area.left, area.bottom, area.right, area.bottom + scrollBarWidth_});
        hscroll_->SetPageSize(area.Width());
    }
    // Setting a range may move the position, which lays the container out
    // again from inside this pass; it then settles on the same bars.
    if (vscroll_)
        vscroll_->SetScrollRange(vscroll_->IsVisible() ? content.cy - area.Height() : 0);
    if (hscroll_)
        hscroll_->SetScrollRange(hscroll_->IsVisible() ? content.cx - area.Width() : 0);
    return area;
}

// The base class takes the rectangle first, since Arrange computes everything from pos_.
void CContainerUI::SetPos(const Rect &rc) {
    CControlUI::SetPos(rc);
    Arrange();
}

// The left and top of the float rectangle are offsets from the container's corner. Its width and
// height count only when positive, otherwise the child's fixed size is used. No scroll position
// enters, so floating children stay put while the rest scrolls.
void CContainerUI::PlaceFloating(CControlUI *child) {
    Rect fp = child->GetFloatPos();
    int w = fp.Width() > 0 ? fp.Width() : child->GetFixedWidth();
    int h = fp.Height() > 0 ? fp.Height() : child->GetFixedHeight();
    int x = pos_.left + fp.left, y = pos_.top + fp.top;
    child->SetPos({x, y, x + w, y + h});
}

void CContainerUI::ArrangeStacked() {
    Rect area = ChildArea();
    for (auto &item : items_) {
        CControlUI *c = item.get();
        if (!c->IsVisible())
            continue;
        if (c->IsFloat()) {
            PlaceFloating(c);
            continue;
        }
        Rect rc = area.Deflate(c->GetPadding());
        // A positive estimate limits the child to that size at the top left, and zero lets it fill
        // the axis. In a padded width of 180, an estimate of 50 gives 50 and one of 300 gives 180.
        Size est = c->EstimateSize({rc.Width(), rc.Height()});
        if (est.cx > 0)
            rc.right = std::min(rc.right, rc.left + est.cx);
        if (est.cy > 0)
            rc.bottom = std::min(rc.bottom, rc.top + est.cy);
        c->SetPos(rc);
    }
}

namespace {

// The slot of one child along the layout's axis: its length plus its padding.
LayoutItem SlotOf(CControlUI *c, Size available, bool vertical) {
    Size est = c->EstimateSize(available);
    const Rect &pad = c->GetPadding();
    int padMain = vertical ? pad.top + pad.bottom : pad.left + pad.right;
    int fixed = vertical ? est.cy : est.cx;
    int maxLen = vertical ? c->GetMaxHeight() : c->GetMaxWidth();
    LayoutItem it;
    // A child with a length of its own gets a fixed slot; only one without takes part in sharing
    // by percentage.
    if (fixed > 0)
        it.fixed = fixed + padMain;
    else
        it.percent = vertical ? c->GetPercentHeight() : c->GetPercentWidth();
    it.min = (vertical ? c->GetMinHeight() : c->GetMinWidth()) + padMain;
    // A maximum of 99999 or more counts as no limit. Padding is left out there because adding it
    // to INT_MAX would overflow.
    it.max = maxLen >= 99999 ? INT_MAX : maxLen + padMain;
    return it;
}

// Length of the content when every stretching child takes only its minimum.
int NeededLength(const std::vector<LayoutItem> &slots, int gap) {
    int total = 0;
    for (const LayoutItem &s : slots)
        total += s.fixed > 0 ? s.fixed : s.min;
    // There is one gap fewer than there are slots. The cast and the max keep an empty list at 0
    // instead of letting the unsigned count wrap.
    return total + gap * std::max(0, static_cast<int>(slots.size()) - 1);
}

// Cross-axis room a child needs: its fixed length, else its minimum, with padding.
int CrossNeed(CControlUI *c, bool vertical) {
    const Rect &pad = c->GetPadding();
    int fixed = vertical ? c->GetFixedWidth() : c->GetFixedHeight();
    int least = vertical ? c->GetMinWidth() : c->GetMinHeight();
    return std::max(fixed, least) + (vertical ? pad.left + pad.right : pad.top + pad.bottom);
}

// Cross-axis length: the child's own length, else a share, else the whole.
int CrossLength(CControlUI *c, int available, bool vertical) {
    int fixed = vertical ? c->GetFixedWidth() : c->GetFixedHeight();
    int percent = vertical ? c->GetPercentWidth() : c->GetPercentHeight();
    // A fixed length wins over a percentage and is cut to the room there is. The percentage is
    // taken of the room left after the child's padding.
    if (fixed > 0)
        return std::min(fixed, available);
    if (percent > 0)
        return available * percent / 100;
    return available;
}

} // namespace

// Works in three steps: floating children are placed and set aside, the bars are fitted to the
// remaining ones, and those are then laid one after another from a cursor that starts at minus the
// scroll position. Hidden children take no slot and no gap.
void CContainerUI::ArrangeLinear(bool vertical) {
    std::vector<CControlUI *> flow;
    for (auto &item : items_) {
        if (!item->IsVisible())
            continue;
        if (item->IsFloat())
            PlaceFloating(item.get());
        else
            flow.push_back(item.get());
    }
    // Rebuilt for each area, because the children's estimates may change when a bar takes room.
    auto slotsFor = [&](const Rect &area) {
        std::vector<LayoutItem> slots;
        for (CControlUI *c : flow)
            slots.push_back(SlotOf(c, {area.Width(), area.Height()}, vertical));
        return slots;
    };
    // Along the axis the children need their slots; across it, the widest
    // (or tallest) child's fixed or minimum length.
    auto contentOf = [&](const Rect &area) {
        int along = NeededLength(slotsFor(area), childPadding_);
        int across = 0;
        for (CControlUI *c : flow)
            across = std::max(across, CrossNeed(c, vertical));
        return vertical ? Size{across, along} : Size{along, across};
    };
    Rect area = FitScrollBars(contentOf);
    // Read together with the scroll positions only after the bars are fitted, as fitting may
    // change both the area and a position.
    Size content = contentOf(area);
    CScrollBarUI *alongBar = vertical ? vscroll_.get() : hscroll_.get();
    CScrollBarUI *acrossBar = vertical ? hscroll_.get() : vscroll_.get();
    int length = vertical ? area.Height() : area.Width();
    int across = vertical ? area.Width() : area.Height();
    int scroll = 0, acrossScroll = 0;
    if (alongBar && alongBar->IsVisible()) {
        scroll = alongBar->GetScrollPos();
        // While scrolling, the content's own length is shared out, so stretching children get no
        // room beyond their minimum. Three rows of 100 with gaps of 10 in a height of 200 make 320
        // and a range of 120; at position 120 the last row lies at 100 to 200, flush with the
        // bottom.
        length = vertical ? content.cy : content.cx;
    }
    if (acrossBar && acrossBar->IsVisible()) {
        acrossScroll = acrossBar->GetScrollPos();
        // Children without a cross length of their own stretch to the widest one, not just to the
        // visible part.
        across = std::max(across, vertical ? content.cx : content.cy);
    }

    std::vector<int> sizes = DistributeLength(length, childPadding_, slotsFor(area));
    int cursor = (vertical ? area.top : area.left) - scroll;
    int acrossStart = (vertical ? area.left : area.top) - acrossScroll;
    for (std::size_t i = 0; i < flow.size(); ++i) {
        CControlUI *c = flow[i];
        const Rect &pad = c->GetPadding();
        Rect rc;
        if (vertical) {
            int w = CrossLength(c, across - pad.left - pad.right, true);
            // The slot includes the padding, which comes off here: a slot of 40 at cursor 100 with
            // padding 4 above and 6 below puts the child at 104 to 134. The cursor then moves on
            // by the whole slot plus the gap.
            rc = {acrossStart + pad.left, cursor + pad.top, acrossStart + pad.left + w,
                  cursor + sizes[i] - pad.bottom};
        } else {
            int h = CrossLength(c, across - pad.top - pad.bottom, false);
            rc = {cursor + pad.left, acrossStart + pad.top, cursor + sizes[i] - pad.right,
                  acrossStart + pad.top + h};
        }
        c->SetPos(rc);
        cursor += sizes[i] + childPadding_;
    }
}

// ===========================================================================
// CContainerUI: display and input
// ===========================================================================

CControlUI *CContainerUI::FindInScrollBars(Point p) {
    for (CScrollBarUI *bar : {vscroll_.get(), hscroll_.get()})
        if (bar && bar->IsVisible())
            if (CControlUI *hit = bar->FindControlAt(p))
                return hit;
    return nullptr;
}

// Searches in the reverse of the painting order, so what is drawn on top is hit first: the bars,
// then the children from last to first. Points outside the container are refused up front, which
// keeps parts of children scrolled out of it from being hit. With the mouse disabled the container
// itself is passed over, but its children can still be found.
CControlUI *CContainerUI::FindControlAt(Point p) {
    if (!visible_ || !pos_.Contains(p))
        return nullptr;
    if (CControlUI *hit = FindInScrollBars(p))
        return hit;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (CControlUI *hit = (*it)->FindControlAt(p))
            return hit;
    return mouseEnabled_ ? this : nullptr;
}

void CContainerUI::DoPaint(Canvas &canvas, const Rect &dirty) {
    if (!pos_.Intersects(dirty))
        return;
    PaintBkColor(canvas);
    PaintBkImage(canvas);
    PaintStatusImage(canvas);
    PaintText(canvas);
    // Scrolled children can reach beyond the container, so their drawing is confined to it.
    Rect clip = pos_.Intersect(dirty);
    canvas.PushClip(clip);
    for (auto &item : items_)
        if (item->IsVisible())
            item->DoPaint(canvas, clip);
    PaintScrollBars(canvas, clip);
    canvas.PopClip();
    // Drawn last and outside the clip, so that the children do not cover the border.
    PaintBorder(canvas);
}

void CContainerUI::PaintScrollBars(Canvas &canvas, const Rect &clip) {
    for (CScrollBarUI *bar : {vscroll_.get(), hscroll_.get()})
        if (bar && bar->IsVisible())
            bar->DoPaint(canvas, clip);
}

// The wheel scrolls down the content; with Shift held, or when only the
// horizontal bar is shown, it scrolls sideways.
void CContainerUI::DoEvent(TEventUI &e) {
    if (e.type == UiEvent::ScrollWheel) {
        bool vertical = vscroll_ && vscroll_->IsVisible();
        bool horizontal = hscroll_ && hscroll_->IsVisible();
        // One wheel notch is 120, which makes 60 pixels; two make 120. A positive delta means the
        // wheel was turned away from the user, so the step is subtracted and the content moves
        // back towards its start.
        int step = e.wheelDelta / 120 * 3 * 20;
        if (horizontal && (!vertical || (e.keyState & MK_SHIFT))) {
            SetHorizontalScrollPos(GetHorizontalScrollPos() - step);
            return;
        }
        if (vertical) {
            SetScrollPos(GetScrollPos() - step);
            return;
        }
    }
    // A wheel event also ends up here when no bar is shown.
    CControlUI::DoEvent(e);
}

bool CContainerUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CContainerUI;
    // The two bar attributes go through setters because a bar object has to be made or dropped,
    // not just a value stored.
    static const AttrEntry<C> kTable[] = {
        RectField<&C::inset_>("inset"),
        IntField<&C::childPadding_>("childpadding"),
        BoolSetter<&C::EnableScrollBar>("vscrollbar"),
        BoolSetter<&C::EnableHorizontalScrollBar>("hscrollbar"),
        IntField<&C::scrollBarWidth_>("scrollbarwidth"),
    };
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CControlUI::SetAttribute(name, value, ctx);
}

// ===========================================================================
// CTabLayoutUI
// ===========================================================================

bool CTabLayoutUI::Add(CControlUI *control) {
    return AddAt(control, GetCount());
}

// The page shown stays the same when another is added, unless a selection that was waiting for its
// page can now be applied.
bool CTabLayoutUI::AddAt(CControlUI *control, std::size_t index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    int count = static_cast<int>(GetCount());
    // A page put at or before the current one pushes it up by one: with page 1 shown, inserting at
    // 0 makes it page 2.
    if (current_ >= 0 && static_cast<int>(index) <= current_ && count > 1)
        ++current_; // the page shown stays the same
    if (current_ < 0)
        current_ = 0;
    // With "selectedid" 2 set on an empty tab layout, the third page added makes the count 3 and
    // is selected. Clearing wanted_ lets later additions leave the selection alone.
    if (wanted_ >= 0 && wanted_ < count) {
        current_ = wanted_;
        wanted_ = -1;
    }
    for (int i = 0; i < count; ++i)
        GetItemAt(i)->SetVisible(i == current_);
    return true;
}

// An index out of range returns false and leaves the current page shown.
bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= static_cast<int>(GetCount()))
        return false;
    current_ = index;
    for (std::size_t i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetVisible(static_cast<int>(i) == index);
    NeedUpdate();
    return true;
}

bool CTabLayoutUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    if (name == "selectedid") {
        // Read only when the value parsed; otherwise the selection stays as it was, and the
        // attribute still counts as handled.
        int n;
        if (ctx.Int(name, value, n))
            if (!SelectItem(n))
                wanted_ = n; // applied once that page has been added
        return true;
    }
    return CContainerUI::SetAttribute(name, value, ctx);
}

} // namespace ui
