#include "platform/ui/container.h"

#include <algorithm>
#include <climits>

#include "platform/ui/layout.h"
#include "platform/ui/paint_manager.h"

namespace ui {

// ===========================================================================
// CScrollBarUI (vertical)
// ===========================================================================

CScrollBarUI::CScrollBarUI() {
    bkColor_ = 0xFFF0F0F0;
}

void CScrollBarUI::SetScrollRange(int range) {
    range_ = std::max(0, range);
    if (pos_value_ > range_)
        SetScrollPos(range_);
}

void CScrollBarUI::SetScrollPos(int pos) {
    pos = std::clamp(pos, 0, range_);
    if (pos == pos_value_)
        return;
    pos_value_ = pos;
    if (owner_)
        owner_->OnScrolled();
}

Rect CScrollBarUI::ThumbRect() const {
    const Rect &track = GetPos();
    if (range_ <= 0)
        return track;
    int h = std::max(16, static_cast<int>(static_cast<long long>(track.Height()) * page_ /
                                          std::max(1, page_ + range_)));
    h = std::min(h, track.Height());
    int top = track.top +
              static_cast<int>(static_cast<long long>(track.Height() - h) * pos_value_ / range_);
    return {track.left, top, track.right, top + h};
}

void CScrollBarUI::DoEvent(TEventUI &e) {
    Rect thumb = ThumbRect();
    switch (e.type) {
    case UiEvent::ButtonDown:
        if (thumb.Contains(e.pt)) {
            dragging_ = true;
            dragOffset_ = e.pt.y - thumb.top;
        } else {
            SetScrollPos(pos_value_ + (e.pt.y < thumb.top ? -page_ : page_));
        }
        return;
    case UiEvent::MouseMove:
        if (dragging_) {
            int free = GetPos().Height() - thumb.Height();
            if (free > 0)
                SetScrollPos(static_cast<int>(
                    static_cast<long long>(e.pt.y - dragOffset_ - GetPos().top) * range_ / free));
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
    canvas.FillRoundRect(thumb, 3, 3, hot_ || dragging_ ? thumbHotColor_ : thumbColor_);
}

bool CScrollBarUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CScrollBarUI;
    static const AttrEntry<C> kTable[] = {
        {"thumbcolor", [](C &c, std::string_view v,
                          AttrContext &x) { x.Colour("thumbcolor", v, c.thumbColor_); }},
        {"thumbhotcolor", [](C &c, std::string_view v,
                             AttrContext &x) { x.Colour("thumbhotcolor", v, c.thumbHotColor_); }},
        {"linesize",
         [](C &c, std::string_view v, AttrContext &x) { x.Int("linesize", v, c.lineSize_); }},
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
    vscroll_.reset();
}

bool CContainerUI::Add(CControlUI *control) {
    return AddAt(control, items_.size());
}

bool CContainerUI::AddAt(CControlUI *control, std::size_t index) {
    if (!control || index > items_.size())
        return false;
    items_.emplace(items_.begin() + static_cast<std::ptrdiff_t>(index), control);
    control->SetManager(manager_, this);
    NeedUpdate();
    return true;
}

std::unique_ptr<CControlUI> CContainerUI::Detach(CControlUI *control) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->get() != control)
            continue;
        std::unique_ptr<CControlUI> out = std::move(*it);
        items_.erase(it);
        if (manager_)
            manager_->ReapObjects(out.get());
        out->SetManager(nullptr, nullptr);
        NeedUpdate();
        return out;
    }
    return nullptr;
}

bool CContainerUI::Remove(CControlUI *control) {
    return Detach(control) != nullptr;
}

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
    if (vscroll_)
        vscroll_->SetManager(manager, this);
}

// ===========================================================================
// CContainerUI: layout
// ===========================================================================

void CContainerUI::EnableScrollBar(bool vertical) {
    if (vertical && !vscroll_) {
        vscroll_ = std::make_unique<CScrollBarUI>();
        vscroll_->SetOwner(this);
        vscroll_->SetVisible(false);
        vscroll_->SetManager(manager_, this);
    } else if (!vertical && vscroll_) {
        if (manager_)
            manager_->ReapObjects(vscroll_.get());
        vscroll_.reset();
    }
    NeedUpdate();
}

int CContainerUI::GetScrollPos() const {
    return vscroll_ ? vscroll_->GetScrollPos() : 0;
}

void CContainerUI::SetScrollPos(int pos) {
    if (vscroll_)
        vscroll_->SetScrollPos(pos);
}

void CContainerUI::OnScrolled() {
    SetPos(pos_);
    Invalidate();
}

void CContainerUI::EnsureVisible(CControlUI *child) {
    if (!vscroll_ || !child)
        return;
    Rect area = ChildArea();
    const Rect &rc = child->GetPos();
    if (rc.top < area.top)
        SetScrollPos(GetScrollPos() - (area.top - rc.top));
    else if (rc.bottom > area.bottom)
        SetScrollPos(GetScrollPos() + std::min(rc.bottom - area.bottom, rc.top - area.top));
}

Rect CContainerUI::ChildArea() const {
    Rect area = pos_.Deflate(inset_);
    if (vscroll_ && vscroll_->IsVisible())
        area.right = std::max(area.left, area.right - scrollBarWidth_);
    return area;
}

void CContainerUI::SetPos(const Rect &rc) {
    CControlUI::SetPos(rc);
    Arrange();
}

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
    if (fixed > 0)
        it.fixed = fixed + padMain;
    else
        it.percent = vertical ? c->GetPercentHeight() : c->GetPercentWidth();
    it.min = (vertical ? c->GetMinHeight() : c->GetMinWidth()) + padMain;
    it.max = maxLen >= 99999 ? INT_MAX : maxLen + padMain;
    return it;
}

// Length of the content when every stretching child takes only its minimum.
int NeededLength(const std::vector<LayoutItem> &slots, int gap) {
    int total = 0;
    for (const LayoutItem &s : slots)
        total += s.fixed > 0 ? s.fixed : s.min;
    return total + gap * std::max(0, static_cast<int>(slots.size()) - 1);
}

// Cross-axis length: the child's own length, else a share, else the whole.
int CrossLength(CControlUI *c, int available, bool vertical) {
    int fixed = vertical ? c->GetFixedWidth() : c->GetFixedHeight();
    int percent = vertical ? c->GetPercentWidth() : c->GetPercentHeight();
    if (fixed > 0)
        return std::min(fixed, available);
    if (percent > 0)
        return available * percent / 100;
    return available;
}

} // namespace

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
    auto slotsFor = [&](const Rect &area) {
        std::vector<LayoutItem> slots;
        for (CControlUI *c : flow)
            slots.push_back(SlotOf(c, {area.Width(), area.Height()}, vertical));
        return slots;
    };

    if (vscroll_)
        vscroll_->SetVisible(false);
    Rect area = ChildArea();
    std::vector<LayoutItem> slots = slotsFor(area);
    int length = vertical ? area.Height() : area.Width();
    int needed = NeededLength(slots, childPadding_);
    if (vertical && vscroll_ && needed > length) {
        vscroll_->SetVisible(true);
        area = ChildArea();
        slots = slotsFor(area);
        needed = NeededLength(slots, childPadding_);
    }
    int scroll = 0;
    if (vscroll_ && vscroll_->IsVisible()) {
        vscroll_->SetPos({area.right, area.top, area.right + scrollBarWidth_, area.bottom});
        vscroll_->SetPageSize(length);
        vscroll_->SetScrollRange(needed - length);
        scroll = vscroll_->GetScrollPos();
        length = needed;
    } else if (vscroll_) {
        vscroll_->SetScrollRange(0);
    }

    std::vector<int> sizes = DistributeLength(length, childPadding_, slots);
    int cursor = (vertical ? area.top : area.left) - scroll;
    for (std::size_t i = 0; i < flow.size(); ++i) {
        CControlUI *c = flow[i];
        const Rect &pad = c->GetPadding();
        Rect rc;
        if (vertical) {
            int w = CrossLength(c, area.Width() - pad.left - pad.right, true);
            rc = {area.left + pad.left, cursor + pad.top, area.left + pad.left + w,
                  cursor + sizes[i] - pad.bottom};
        } else {
            int h = CrossLength(c, area.Height() - pad.top - pad.bottom, false);
            rc = {cursor + pad.left, area.top + pad.top, cursor + sizes[i] - pad.right,
                  area.top + pad.top + h};
        }
        c->SetPos(rc);
        cursor += sizes[i] + childPadding_;
    }
}

// ===========================================================================
// CContainerUI: display and input
// ===========================================================================

CControlUI *CContainerUI::FindControlAt(Point p) {
    if (!visible_ || !pos_.Contains(p))
        return nullptr;
    if (vscroll_ && vscroll_->IsVisible())
        if (CControlUI *hit = vscroll_->FindControlAt(p))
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
    Rect clip = pos_.Intersect(dirty);
    canvas.PushClip(clip);
    for (auto &item : items_)
        if (item->IsVisible())
            item->DoPaint(canvas, clip);
    if (vscroll_ && vscroll_->IsVisible())
        vscroll_->DoPaint(canvas, clip);
    canvas.PopClip();
    PaintBorder(canvas);
}

void CContainerUI::DoEvent(TEventUI &e) {
    if (e.type == UiEvent::ScrollWheel && vscroll_ && vscroll_->IsVisible()) {
        SetScrollPos(GetScrollPos() - e.wheelDelta / 120 * 3 * 20);
        return;
    }
    CControlUI::DoEvent(e);
}

bool CContainerUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CContainerUI;
    static const AttrEntry<C> kTable[] = {
        {"inset",
         [](C &c, std::string_view v, AttrContext &x) { x.RectValue("inset", v, c.inset_); }},
        {"childpadding", [](C &c, std::string_view v,
                            AttrContext &x) { x.Int("childpadding", v, c.childPadding_); }},
        {"vscrollbar",
         [](C &c, std::string_view v, AttrContext &x) {
             bool b;
             if (x.Bool("vscrollbar", v, b))
                 c.EnableScrollBar(b);
         }},
        {"hscrollbar",
         [](C &, std::string_view v, AttrContext &x) {
             bool b;
             if (x.Bool("hscrollbar", v, b) && b)
                 x.Report("horizontal scrolling is not supported; hscrollbar ignored");
         }},
        {"scrollbarwidth", [](C &c, std::string_view v,
                              AttrContext &x) { x.Int("scrollbarwidth", v, c.scrollBarWidth_); }},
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

bool CTabLayoutUI::AddAt(CControlUI *control, std::size_t index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    int count = static_cast<int>(GetCount());
    if (current_ >= 0 && static_cast<int>(index) <= current_ && count > 1)
        ++current_; // the page shown stays the same
    if (current_ < 0)
        current_ = 0;
    if (wanted_ >= 0 && wanted_ < count) {
        current_ = wanted_;
        wanted_ = -1;
    }
    for (int i = 0; i < count; ++i)
        GetItemAt(i)->SetVisible(i == current_);
    return true;
}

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
        int n;
        if (ctx.Int(name, value, n))
            if (!SelectItem(n))
                wanted_ = n; // applied once that page has been added
        return true;
    }
    return CContainerUI::SetAttribute(name, value, ctx);
}

} // namespace ui
