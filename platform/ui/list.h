// The list: an optional header of columns over a scrolling body of rows.
//
// Rows are list items: a label row (one text), a text row (one text per
// column, placed under the header's columns) or a container row (any
// controls). A press on a row selects it and raises "itemclick" from the row;
// a change of the list's selection raises "itemselect" from the list (wParam:
// new index, lParam: old index); a double click or Enter raises
// "itemactivate" from the row.
//
// Invariants: every row's index equals its position in the body; the list's
// current selection is -1 or the index of a row whose `IsSelected()` is true.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/container.h"

namespace ui {

class CListHeaderUI;

// The look of the rows, shared by the rows of one list (or combo).
struct ListInfo {
    int font = -1;
    unsigned textStyle = kTextLeft | kTextVCenter | kTextSingleLine | kTextEndEllipsis;
    Rect textPadding{4, 0, 4, 0};
    Color textColor = 0xFF000000;
    Color bkColor = 0;
    Color selectedTextColor = 0;
    Color selectedBkColor = 0xFFC1E3FF;
    Color hotTextColor = 0;
    Color hotBkColor = 0xFFE9F5FF;
    Color disabledTextColor = 0xFFCCCCCC;
    int itemHeight = 25;
    // Column ranges (x) from the header; empty when the list has no header items.
    std::vector<std::pair<int, int>> columns;
};

// What a row needs from the control that holds it.
class IListOwner {
  public:
    virtual ~IListOwner() = default;
    virtual ListInfo &GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int index, bool notify = true) = 0;
};

// The behaviour every row shares, used by the row classes below.
class ListItemBase {
  public:
    virtual ~ListItemBase() = default;
    IListOwner *GetOwner() const { return owner_; }
    void SetOwner(IListOwner *owner) { owner_ = owner; }
    int GetIndex() const { return index_; }
    void SetIndex(int i) { index_ = i; }
    bool IsSelected() const { return selected_; }
    // Marks the row selected (drawing only; the owner keeps the selection).
    virtual void Select(bool selected) { selected_ = selected; }
    bool IsHot() const { return click_.hot(); }

  protected:
    // The shared event rules; true when the event was a row event.
    bool HandleItemEvent(CControlUI &self, TEventUI &e);
    void PaintItemBk(CControlUI &self, Canvas &canvas);
    Color ItemTextColor(const CControlUI &self) const;

    IListOwner *owner_ = nullptr;
    int index_ = -1;
    bool selected_ = false;
    ClickBehavior click_;
};

class CListLabelElementUI : public CControlUI, public ListItemBase {
  public:
    std::string_view GetClass() const override { return "ListLabelElementUI"; }
    Size EstimateSize(Size available) override;
    void DoEvent(TEventUI &e) override;
    void Select(bool selected) override;
    bool Activate() override;

  protected:
    void PaintBkColor(Canvas &canvas) override;
    void PaintText(Canvas &canvas) override;
};

class CListTextElementUI : public CListLabelElementUI {
  public:
    std::string_view GetClass() const override { return "ListTextElementUI"; }
    const std::string &GetText(int column) const;
    void SetText(int column, std::string_view text);
    using CListLabelElementUI::GetText;
    using CListLabelElementUI::SetText;

  protected:
    void PaintText(Canvas &canvas) override;

  private:
    std::vector<std::string> cells_;
};

class CListContainerElementUI : public CHorizontalLayoutUI, public ListItemBase {
  public:
    std::string_view GetClass() const override { return "ListContainerElementUI"; }
    Size EstimateSize(Size available) override;
    void DoEvent(TEventUI &e) override;
    void Select(bool selected) override;
    bool Activate() override;
    // Presses on the row's texts and decorations go to the row itself.
    CControlUI *FindControlAt(Point p) override;

  protected:
    void PaintBkColor(Canvas &canvas) override;
};

class CListHeaderItemUI : public CLabelUI {
  public:
    CListHeaderItemUI();
    std::string_view GetClass() const override { return "ListHeaderItemUI"; }
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  protected:
    void PaintStatusImage(Canvas &canvas) override;

  private:
    ImageSpec sepImage_;
    int sepWidth_ = 0;
};

class CListHeaderUI : public CHorizontalLayoutUI {
  public:
    CListHeaderUI();
    std::string_view GetClass() const override { return "ListHeaderUI"; }
    Size EstimateSize(Size available) override;
};

class CListUI : public CVerticalLayoutUI, public IListOwner {
  public:
    CListUI();
    std::string_view GetClass() const override { return "ListUI"; }

    CListHeaderUI *GetHeader() const { return header_; }
    CVerticalLayoutUI *GetList() const { return body_; }
    // Rows (header items given here go to the header).
    bool Add(CControlUI *control) override;
    bool AddAt(CControlUI *control, std::size_t index) override;
    bool Remove(CControlUI *control) override;
    void RemoveAll() override;
    int GetCount() const { return static_cast<int>(body_->GetCount()); }
    CControlUI *GetItemAt(int index) const;
    int GetItemIndex(CControlUI *row) const { return body_->GetItemIndex(row); }
    void EnsureVisible(int index);

    ListInfo &GetListInfo() override { return info_; }
    int GetCurSel() const override { return curSel_; }
    bool SelectItem(int index, bool notify = true) override;

    void DoEvent(TEventUI &e) override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  protected:
    void Arrange() override;
    void Reindex(std::size_t from);

    CListHeaderUI *header_ = nullptr;
    CVerticalLayoutUI *body_ = nullptr;
    ListInfo info_;
    int curSel_ = -1;
    bool headerHidden_ = false;
};

} // namespace ui
