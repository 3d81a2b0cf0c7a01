/*
 * Builds a text description of the visible windows, one line per window, named control and list
 * row in view. DescribeShownWindows lays each window out, then hands its root control to a Writer,
 * which walks the tree depth first and appends to one shared string. Control and Rows call each
 * other: Control writes a control and asks Rows for its rows, and Rows passes the children of a
 * list row back to Control. Positions come from the last layout, so the layout has to run before
 * the walk.
 */
#include "platform/ui/probe.h"

#include "platform/ui/base_wnd.h"
#include "platform/ui/button.h"
#include "platform/ui/combo.h"
#include "platform/ui/edit.h"
#include "platform/ui/list.h"

namespace ui {

namespace {

std::string Kind(const CControlUI &c) {
    std::string_view cls = c.GetClass();
    // The size test leaves a class named just "UI" whole; "ListUI" becomes "List".
    if (cls.size() > 2 && cls.substr(cls.size() - 2) == "UI")
        cls.remove_suffix(2);
    return std::string(cls);
}

bool IsSelected(const CControlUI &c) {
    if (auto *o = dynamic_cast<const COptionUI *>(&c))
        return o->IsSelected();
    // ListItemBase is not a CControlUI, so this casts across to the row's other base class.
    if (auto *item = dynamic_cast<const ListItemBase *>(&c))
        return item->IsSelected();
    return false;
}

// Visible on screen: it and every parent are visible.
bool IsShown(const CControlUI &c) {
    for (const CControlUI *p = &c; p; p = p->GetParent())
        if (!p->IsVisible())
            return false;
    return true;
}

std::string ShownText(const CControlUI &c) {
    // A password field reports an empty text, which keeps what was typed out of the description.
    if (auto *e = dynamic_cast<const CEditUI *>(&c); e && e->IsPasswordMode())
        return {};
    if (auto *combo = dynamic_cast<const CComboUI *>(&c))
        return combo->GetText();
    return c.GetText();
}

// The first column of a row: its own text, or that of its first child with
// one.
std::string RowText(const CControlUI &row) {
    if (!row.GetText().empty())
        return row.GetText();
    // Only direct children are searched; a text nested deeper leaves the row's text empty.
    for (std::size_t i = 0; i < row.ChildCount(); ++i)
        if (CControlUI *child = row.ChildAt(i); child && !child->GetText().empty())
            return child->GetText();
    return {};
}

struct Writer {
    std::string &out;
    std::string window;
    Point origin; // the window's client origin on the screen

    // Turns client edges into a screen position and size: with origin (100, 50), edges 10, 20, 60,
    // 45 give {110, 70, 50, 25}.
    probe::Box OnScreen(const Rect &r) const {
        return {origin.x + r.left, origin.y + r.top, r.Width(), r.Height()};
    }

    void Row(const std::string &list, int index, const Rect &r, bool selected,
             std::string_view text) {
        out += probe::RowLine(window, list, std::to_string(index), OnScreen(r), selected, text);
    }

    void Rows(const CControlUI &c) {
        if (auto *list = dynamic_cast<const CListUI *>(&c)) {
            if (!IsShown(c))
                return;
            const Rect &view = list->GetPos();
            for (int i = 0; i < list->GetCount(); ++i) {
                CControlUI *row = list->GetItemAt(i);
                // With a data source, rows out of view have no control and are skipped, so the
                // written indexes may start above 0.
                if (!row || !row->IsVisible())
                    continue;
                const Rect &r = row->GetPos();
                // A row that only touches the view's edge is out; one partly inside is written
                // with its full, unclipped box.
                if (r.bottom <= view.top || r.top >= view.bottom || r.Width() <= 0)
                    continue;
                Row(c.GetName(), i, r, IsSelected(*row), RowText(*row));
                // Named controls inside a row (the icons of an icon row)
                // are controls of their own.
                for (std::size_t k = 0; k < row->ChildCount(); ++k)
                    if (const CControlUI *child = row->ChildAt(k))
                        Control(*child);
            }
        } else if (auto *combo = dynamic_cast<const CComboUI *>(&c); combo && combo->IsDropped()) {
            const Rect &r = combo->GetPos();
            int h = const_cast<CComboUI *>(combo)->GetListInfo().itemHeight;
            for (std::size_t i = 0; i < combo->ChildCount(); ++i) {
                // Row places are computed from the combo's box: with bottom 50 and height 25, row
                // 2 spans 101 to 126.
                int top = r.bottom + 1 + static_cast<int>(i) * h;
                Row(c.GetName(), static_cast<int>(i), {r.left, top, r.right, top + h},
                    static_cast<int>(i) == combo->GetCurSel(), combo->ChildAt(i)->GetText());
            }
        }
    }

    void Control(const CControlUI &c) {
        // An unnamed control gets no line of its own, but its children are still visited.
        if (!c.GetName().empty())
            out += probe::ControlLine(window, c.GetName(), Kind(c), OnScreen(c.GetPos()),
                                      IsShown(c), c.IsEnabled(), IsSelected(c), ShownText(c));
        Rows(c);
        // A list's rows are described by R lines, not as controls.
        if (dynamic_cast<const CListUI *>(&c) || dynamic_cast<const CComboUI *>(&c))
            return;
        for (std::size_t i = 0; i < c.ChildCount(); ++i)
            if (const CControlUI *child = c.ChildAt(i))
                Control(*child);
    }
};

} // namespace

std::string DescribeShownWindows() {
    std::string out;
    for (HWND hwnd : ListWindows()) {
        if (!IsWindowVisible(hwnd))
            continue;
        auto *wnd = dynamic_cast<CBaseDuilibWnd *>(GetWindowObject(hwnd));
        if (!wnd)
            continue;
        Rect r = GetWindowRect(hwnd);
        std::string id = std::to_string(hwnd);
        out += probe::WindowLine(id, GetWindowTitle(hwnd), {r.left, r.top, r.Width(), r.Height()});
        CPaintManager &pm = wnd->GetPaintManager();
        // Carries out any pending layout, so that the boxes read below are current.
        pm.LayoutIfNeeded();
        if (CControlUI *root = pm.GetRoot()) {
            Writer w{out, id, ClientToScreen(hwnd, {0, 0})};
            w.Control(*root);
        }
    }
    return out;
}

} // namespace ui
