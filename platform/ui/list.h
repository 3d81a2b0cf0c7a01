// The list: an optional header of columns over a scrolling body of rows.
//
// Rows are list items: a label row (one text), a text row (one text per
// column, placed under the header's columns) or a container row (any
// controls), or controls of the program's own row classes. A press on a row
// selects it and raises "itemclick" from the row; a change of the list's
// selection raises "itemselect" from the list (wParam: new index, lParam: old
// index); a double click or Enter raises "itemactivate" from the row.
//
// Where rows come from: by default the list shows the rows added to it (Add,
// AddAt, Remove), which suits the short lists of the skins. A list given a
// data source (SetDataSource) asks it for the number of rows and their
// heights, and makes controls only for the rows in view: a folder of 10,000
// entries costs about a screenful of row controls, made as rows scroll in and
// destroyed as they scroll out. Either way the body lays out, paints and
// hit-tests only the rows in view; selection and scrolling work by index.
//
// Invariants: the list's current selection is -1 or a row index below the
// row count; a row control that exists knows its index, and is marked
// selected exactly when its index is the current selection. Without a data
// source every row's index equals its position in the body.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/container.h"

namespace ui {

class CListHeaderUI;
class CListUI;

// The rows of a list that holds more of them than it should make controls for.
class IListDataSource {
  public:
    virtual ~IListDataSource() = default;
    virtual int GetRowCount() = 0;
    // Height of row `index` in pixels; `itemHeight` is the list's row height.
    // 0 leaves the row out.
    virtual int GetRowHeight(int /*index*/, int itemHeight) { return itemHeight; }
    // A new control that shows row `index`, made when the row comes into view.
    // The list owns it, sets its index and selection, and destroys it when the
    // row leaves the view or the rows are reloaded.
    virtual std::unique_ptr<CControlUI> ComposeRow(int index) = 0;
};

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

// The row-look attributes ("itemfont", "itemtextcolor", ...) of a list or a
// combo; false when name is not one of them.
bool SetListInfoAttribute(ListInfo &info, std::string_view name, std::string_view value,
                          AttrContext &ctx);

// What a row needs from the control that holds it.
class IListOwner {
  public:
    virtual ~IListOwner() = default;
    virtual ListInfo &GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int index, bool notify = true) = 0;
};

// Where a navigation key moves the keyboard among `count` items shown
// `perLine` to a line (1 in a list of rows, more in a grid of icons) and
// `linesPerPage` lines to a screenful, from item `current` (-1: none yet):
// Up and Down a line, Left and Right an item (grids only), Home and End the
// ends, Page Up and Page Down a screenful. The target stays within the
// items; -1 for any other key or when there are no items.
int NavigationTarget(UINT key, int current, int count, int perLine, int linesPerPage);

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

// The scrolling body of a list: places, paints and hit-tests only the rows in
// view, and makes the controls of a data source's rows as they come into view.
class CListBodyUI : public CVerticalLayoutUI {
  public:
    explicit CListBodyUI(CListUI &list) : list_(list) {}
    std::string_view GetClass() const override { return "ListBodyUI"; }

    // Null shows the body's own children as the rows.
    void SetDataSource(IListDataSource *source);
    IListDataSource *GetDataSource() const { return source_; }
    int GetRowCount() const;
    // The control of row `index` if it exists (a data source's rows exist only in view).
    CControlUI *GetRow(int index) const;
    int GetRowIndex(CControlUI *row) const;
    // Rows that currently have a place in the view, in order.
    int GetShownCount() const { return static_cast<int>(shown_.size()); }
    // The height the rows are shown in (the body less a horizontal scroll bar).
    int ViewHeight() const { return ChildArea().Height(); }
    // Scrolls the least distance that shows row `index` whole.
    void EnsureRowVisible(int index);
    // Destroys the data source's row controls, to be made again from its data.
    void ReleaseComposedRows();
    // The data source's rows moved: a row control is kept under the index
    // `newIndexOf(old)`, or destroyed when that is -1.
    void MoveComposedRows(const std::function<int(int)> &newIndexOf);

    bool Remove(CControlUI *control) override;
    void RemoveAll() override;
    CControlUI *FindControlAt(Point p) override;
    void DoPaint(Canvas &canvas, const Rect &dirty) override;
    void OnScrolled() override;

  protected:
    void Arrange() override;

  private:
    int RowHeight(int index, int itemHeight);
    CControlUI *Realise(int index);
    void Release(int index);

    CListUI &list_;
    IListDataSource *source_ = nullptr;
    std::vector<int> offsets_;             // top of each row in the content; one extra at the end
    std::vector<CControlUI *> shown_;      // rows placed in the view, in order
    std::map<int, CControlUI *> composed_; // the data source's rows that exist, by index
};

class CListUI : public CVerticalLayoutUI, public IListOwner {
  public:
    CListUI();
    std::string_view GetClass() const override { return "ListUI"; }

    CListHeaderUI *GetHeader() const { return header_; }
    CListBodyUI *GetList() const { return body_; }
    // The width of the header's columns of fixed width; with `hscrollbar`,
    // rows this wide scroll sideways under a header that moves with them.
    int ColumnsWidth() const;
    // Rows of the list's own (header items given here go to the header).
    // While a data source is set, rows come only from it and these refuse rows.
    bool Add(CControlUI *control) override;
    bool AddAt(CControlUI *control, std::size_t index) override;
    bool Remove(CControlUI *control) override;
    void RemoveAll() override;
    // Takes the rows from `source` (not owned; it must outlive the list or be
    // unset first); null goes back to the list's own rows. The list's own rows
    // are removed and the selection and scrolling reset.
    void SetDataSource(IListDataSource *source);
    IListDataSource *GetDataSource() const { return body_->GetDataSource(); }
    // The data source's rows changed: their controls are made again, and a
    // selection beyond the new count is dropped.
    void ReloadData();
    // The data source's rows moved (rows inserted or removed before others):
    // `newIndexOf(old)` gives a row's new index, or -1 when it is gone. Row
    // controls of rows that stay are kept, and the selection follows its row.
    void MoveRows(const std::function<int(int)> &newIndexOf);
    int GetCount() const { return body_->GetRowCount(); }
    // The control of row `index`; with a data source, null for a row not in view.
    CControlUI *GetItemAt(int index) const;
    int GetItemIndex(CControlUI *row) const { return body_->GetRowIndex(row); }
    void EnsureVisible(int index);
    // Whole rows of the list's row height that the view shows at once (at least 1).
    int LinesPerPage() const;

    ListInfo &GetListInfo() override { return info_; }
    int GetCurSel() const override { return curSel_; }
    bool SelectItem(int index, bool notify = true) override;

    void DoEvent(TEventUI &e) override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  protected:
    friend class CListBodyUI;
    void Arrange() override;
    void Reindex(std::size_t from);
    // Gives a row control its owner, index and selection mark.
    void PrepareRow(CControlUI *row, int index);

    CListHeaderUI *header_ = nullptr;
    CListBodyUI *body_ = nullptr;
    ListInfo info_;
    int curSel_ = -1;
    bool headerHidden_ = false;
};

} // namespace ui
