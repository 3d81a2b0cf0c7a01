// The selection rules of the file lists: which entries a press, a release,
// a sweep or a Shift range leaves selected. The selection lives in the
// entries' own `selected` marks; this class only applies the mouse rules to
// them, so the rules are tested without windows.
//
// Rules of the panes (Kind::Pane): a press on an unselected row without Ctrl
// or Shift selects that row alone at once; the release does the rest: Ctrl
// toggles the row, Shift selects the range from the last row pressed without
// Shift (the anchor), a plain release on a selected row leaves it alone
// selected. A press on empty space clears everything and starts a sweep:
// rows entered with the button held join the selection. A press on a row
// that then leaves it with the button held starts a drag instead.
//
// The select-file window's list keeps no anchor (Shift acts as Ctrl); when
// it picks one item (Kind::PickOne) Ctrl toggles the row alone and a sweep
// selects nothing.
//
// The keyboard moves from the current row (the last row pressed or moved
// to): a plain move selects the row reached alone (in a pane it becomes the
// anchor); Shift extends as a Shift click does: the pane selects the range
// from the anchor, the select-file window adds the row (when it picks one
// item, the row reached alone).
#ifndef WIN_APP_SELECTION_H
#define WIN_APP_SELECTION_H

#include <vector>

#include "app/side_tree.h"

namespace winapp {

class SelectionRules {
  public:
    enum class Kind { Pane, PickMany, PickOne };
    enum class Sweep { Idle, Sweeping, Dragging };

    explicit SelectionRules(Kind kind) : kind_(kind) {}

    // The entries shown, in row order (not owned). Clears the gesture state.
    void SetRows(std::vector<app::FileEntry *> rows);
    const std::vector<app::FileEntry *> &Rows() const { return rows_; }

    // Mouse gestures on row `index`; each returns true when the selection
    // changed.
    bool RowPressed(int index, bool ctrl, bool shift);
    bool RowReleased(int index, bool ctrl, bool shift);
    // The pointer entered a row with the left button held.
    bool RowEnteredHeld(int index);
    // The pointer left a row with the left button held: true when a drag of
    // the selection starts.
    bool RowLeftHeld();
    // A navigation key moved the keyboard to row `index`.
    void KeyMoved(int index, bool shift);
    // A press on the list outside the rows; `afterNavigating` is the press
    // the list gives itself after opening a folder, which clears nothing.
    bool EmptyPressed(bool afterNavigating);
    void Released() { sweep_ = Sweep::Idle; }

    void SelectAll();
    void Clear();
    void SelectOnly(int index);
    // Every row from the anchor to `index`, and no other.
    void SelectRange(int index);

    int CountSelected() const;
    bool HasSelection() const { return CountSelected() > 0; }
    // Index of the first selected row, or -1.
    int FirstSelected() const;
    std::vector<app::FileEntry *> Selected() const;
    Sweep SweepState() const { return sweep_; }
    int Anchor() const { return anchor_; }
    // The row the keyboard moves from; -1 before any row was pressed or moved to.
    int Current() const { return current_; }

  private:
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(rows_.size()); }
    bool IsSelected(int index) const { return rows_[index]->selected != 0; }

    Kind kind_;
    std::vector<app::FileEntry *> rows_;
    int anchor_ = 0;
    int current_ = -1;
    Sweep sweep_ = Sweep::Idle;
};

} // namespace winapp

#endif
