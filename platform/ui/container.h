// Containers: the plain container (children stacked over its whole area),
// vertical and horizontal layouts, the tab layout (one page shown at a time),
// and the scroll bars a layout shows when its content is taller (vertical
// bar) or wider (horizontal bar) than itself.
//
// A container owns its children. Floating children (`float="true"`) are placed
// at their `pos`, relative to the container, and take no part in the layout.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

class CContainerUI;

class CScrollBarUI : public CControlUI {
  public:
    // However long the content, the thumb stays long enough for a pointer
    // to take hold of it.
    static constexpr int kMinThumbLength = 20;
    CScrollBarUI();
    std::string_view GetClass() const override { return "ScrollBarUI"; }
    void SetOwner(CContainerUI *owner) { owner_ = owner; }
    // A horizontal bar runs along x; the default runs along y.
    bool IsHorizontal() const { return horizontal_; }
    void SetHorizontal(bool horizontal) { horizontal_ = horizontal; }
    int GetScrollRange() const { return range_; }
    void SetScrollRange(int range);
    int GetScrollPos() const { return pos_value_; }
    // Clamps to [0, range]; notifies the owner when the position changed.
    void SetScrollPos(int pos);
    void SetPageSize(int page) { page_ = page; }
    Rect ThumbRect() const;
    void DoEvent(TEventUI &e) override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  protected:
    void PaintStatusImage(Canvas &canvas) override;

  private:
    // The bar's length and a point's place along it.
    int TrackLength() const;
    int Along(Point p) const { return horizontal_ ? p.x : p.y; }

    CContainerUI *owner_ = nullptr;
    bool horizontal_ = false;
    int range_ = 0;
    int pos_value_ = 0;
    int page_ = 0;
    int lineSize_ = 20;
    Color thumbColor_ = 0xFFC2C2C2;
    Color thumbHotColor_ = 0xFFA0A0A0;
    bool dragging_ = false;
    int dragOffset_ = 0;
    bool hot_ = false;
};

class CContainerUI : public CControlUI {
  public:
    CContainerUI();
    ~CContainerUI() override;
    std::string_view GetClass() const override { return "ContainerUI"; }

    // ---- children ---------------------------------------------------------
    // Add and AddAt take ownership; Remove destroys the child.
    virtual bool Add(CControlUI *control);
    virtual bool AddAt(CControlUI *control, std::size_t index);
    virtual bool Remove(CControlUI *control);
    virtual void RemoveAll();
    // Takes `control` out without destroying it; the caller owns it.
    std::unique_ptr<CControlUI> Detach(CControlUI *control);
    int GetItemIndex(CControlUI *control) const;
    CControlUI *GetItemAt(std::size_t index) const;
    std::size_t GetCount() const { return items_.size(); }
    std::size_t ChildCount() const override { return items_.size(); }
    CControlUI *ChildAt(std::size_t i) const override { return GetItemAt(i); }
    void SetManager(CPaintManager *manager, CControlUI *parent) override;

    // ---- layout -----------------------------------------------------------
    const Rect &GetInset() const { return inset_; }
    void SetInset(const Rect &r) {
        inset_ = r;
        NeedUpdate();
    }
    int GetChildPadding() const { return childPadding_; }
    void SetChildPadding(int p) {
        childPadding_ = p;
        NeedUpdate();
    }
    void SetPos(const Rect &rc) override;
    CScrollBarUI *GetVerticalScrollBar() const { return vscroll_.get(); }
    CScrollBarUI *GetHorizontalScrollBar() const { return hscroll_.get(); }
    // Gives the container a vertical scroll bar (shown only when needed), or takes it away.
    void EnableScrollBar(bool vertical);
    void EnableHorizontalScrollBar(bool enable);
    // Scroll positions in pixels: vertical, then horizontal.
    int GetScrollPos() const;
    void SetScrollPos(int pos);
    int GetHorizontalScrollPos() const;
    void SetHorizontalScrollPos(int pos);
    // Scrolls the least distance that shows `child` whole.
    void EnsureVisible(CControlUI *child);
    // Called by the scroll bar when its position changed.
    virtual void OnScrolled();

    CControlUI *FindControlAt(Point p) override;
    void DoPaint(Canvas &canvas, const Rect &dirty) override;
    void DoEvent(TEventUI &e) override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  protected:
    // The area children are laid out in: the inset area less the scroll bars.
    Rect ChildArea() const;
    // Shows the scroll bars that content of the size `contentOf(area)` needs
    // (a bar that takes room may make the other one needed), places them and
    // sets their ranges; returns the area left for the children.
    Rect FitScrollBars(const std::function<Size(const Rect &)> &contentOf);
    void PlaceFloating(CControlUI *child);
    void PaintScrollBars(Canvas &canvas, const Rect &clip);
    // The shown scroll bar (or its part) under p, if any.
    CControlUI *FindInScrollBars(Point p);
    // Stacks the children along one axis (a layout's job).
    void ArrangeLinear(bool vertical);
    // Gives every child the whole area (a plain container's job).
    void ArrangeStacked();
    virtual void Arrange() { ArrangeStacked(); }

    std::vector<std::unique_ptr<CControlUI>> items_;
    Rect inset_;
    int childPadding_ = 0;
    std::unique_ptr<CScrollBarUI> vscroll_;
    std::unique_ptr<CScrollBarUI> hscroll_;
    int scrollBarWidth_ = 8;
};

class CVerticalLayoutUI : public CContainerUI {
  public:
    std::string_view GetClass() const override { return "VerticalLayoutUI"; }

  protected:
    void Arrange() override { ArrangeLinear(true); }
};

class CHorizontalLayoutUI : public CContainerUI {
  public:
    std::string_view GetClass() const override { return "HorizontalLayoutUI"; }

  protected:
    void Arrange() override { ArrangeLinear(false); }
};

// Shows one child (page) at a time; the others are hidden but stay in the tree.
class CTabLayoutUI : public CContainerUI {
  public:
    std::string_view GetClass() const override { return "TabLayoutUI"; }
    bool Add(CControlUI *control) override;
    bool AddAt(CControlUI *control, std::size_t index) override;
    int GetCurSel() const { return current_; }
    bool SelectItem(int index);
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  private:
    int current_ = -1;
    int wanted_ = -1;
};

} // namespace ui
