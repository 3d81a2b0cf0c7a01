/*
 * Applies mouse and keyboard gestures to the selected marks of the entries in rows_. A click
 * arrives as RowPressed and then RowReleased, and sweep_ carries what happened in between, so that
 * the release ending a sweep or a drag leaves the selection alone. anchor_ and current_ are
 * indexes into rows_, which is why SetRows resets them with the rows.
 */
#include "win/app/selection.h"

#include <algorithm>

using namespace app;

namespace winapp {

void SelectionRules::SetRows(std::vector<FileEntry *> rows) {
    rows_ = std::move(rows);
    anchor_ = 0;
    current_ = -1;
    sweep_ = Sweep::Idle;
}

bool SelectionRules::RowPressed(int index, bool ctrl, bool shift) {
    if (!Valid(index))
        return false;
    sweep_ = Sweep::Idle;
    current_ = index;
    if (kind_ == Kind::Pane && !shift)
        anchor_ = index;
    // A selected row is left as it is so that a drag can still take the whole selection; Ctrl and
    // Shift wait for the release.
    if (IsSelected(index) || ctrl || shift)
        return false;
    SelectOnly(index);
    return true;
}

bool SelectionRules::RowReleased(int index, bool ctrl, bool shift) {
    if (sweep_ != Sweep::Idle) {
        sweep_ = Sweep::Idle;
        return false;
    }
    if (!Valid(index))
        return false;
    if (kind_ != Kind::Pane) {
        ctrl = ctrl || shift; // no ranges in the select-file window
        shift = false;
    }
    if (shift) {
        SelectRange(index);
        return true;
    }
    if (!IsSelected(index) && !ctrl)
        return false;
    // Read before the loop below clears the marks. In PickOne a Ctrl release on the selected row
    // gives false, so nothing stays selected.
    const bool toggled = ctrl && !IsSelected(index);
    if (!ctrl || kind_ == Kind::PickOne) {
        const bool keep = ctrl ? toggled : true;
        for (FileEntry *e : rows_)
            e->selected = 0;
        rows_[index]->selected = keep;
    } else {
        rows_[index]->selected = toggled;
    }
    return true;
}

bool SelectionRules::RowEnteredHeld(int index) {
    if (sweep_ != Sweep::Sweeping || !Valid(index) || kind_ == Kind::PickOne || IsSelected(index))
        return false;
    rows_[index]->selected = 1;
    return true;
}

bool SelectionRules::RowLeftHeld() {
    if (sweep_ == Sweep::Sweeping)
        return false;
    // Set for the pick lists too, although no drag starts there: the coming release then changes
    // nothing.
    sweep_ = Sweep::Dragging;
    return kind_ == Kind::Pane;
}

void SelectionRules::KeyMoved(int index, bool shift) {
    if (!Valid(index))
        return;
    sweep_ = Sweep::Idle;
    if (shift && kind_ == Kind::Pane) {
        // The anchor stays put while current_ moves, so repeated Shift moves grow or shrink one
        // range.
        SelectRange(index);
        current_ = index;
    } else if (shift && kind_ == Kind::PickMany) {
        rows_[index]->selected = 1;
        current_ = index;
    } else {
        SelectOnly(index);
        if (kind_ == Kind::Pane)
            anchor_ = index;
    }
}

bool SelectionRules::EmptyPressed(bool afterNavigating) {
    if (afterNavigating)
        return false;
    // Must be read before Clear, which would make it false.
    bool had = HasSelection();
    Clear();
    sweep_ = Sweep::Sweeping;
    return had;
}

void SelectionRules::SelectAll() {
    for (FileEntry *e : rows_)
        e->selected = 1;
    // Leaving the state at Sweeping makes the next RowReleased return early instead of reducing
    // the selection to one row.
    sweep_ = Sweep::Sweeping;
}

void SelectionRules::Clear() {
    for (FileEntry *e : rows_)
        e->selected = 0;
}

void SelectionRules::SelectOnly(int index) {
    Clear();
    if (Valid(index)) {
        rows_[index]->selected = 1;
        current_ = index;
    }
}

// With the anchor at 5 and index 2, rows 2 to 5 are selected and the others cleared. Before any
// press the anchor is 0, so the range starts at the first row.
void SelectionRules::SelectRange(int index) {
    if (!Valid(index))
        return;
    int from = std::min(anchor_, index), to = std::max(anchor_, index);
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        rows_[i]->selected = i >= from && i <= to;
}

int SelectionRules::CountSelected() const {
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const FileEntry *e) { return e->selected; }));
}

int SelectionRules::FirstSelected() const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]->selected)
            return static_cast<int>(i);
    return -1;
}

std::vector<FileEntry *> SelectionRules::Selected() const {
    std::vector<FileEntry *> out;
    for (FileEntry *e : rows_)
        if (e->selected)
            out.push_back(e);
    return out;
}

} // namespace winapp
