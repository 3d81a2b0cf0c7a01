/*
 * Describes the mapped GTK toplevels as lines of probe text. DescribeGtkWindows writes a window
 * line for each, then has a Writer walk down its widgets, which appends to the same string a
 * control line for each mapped widget with a name, and row lines for named tree and icon views.
 * Positions are taken relative to the toplevel and shifted by its origin on the screen. GtkProbe
 * repeats this from a main loop timer, so the widgets must belong to that loop's thread.
 */
#include "platform/gtk/gtk_probe.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstring>

namespace gtkui {

namespace {

// The name given by the program, or "" (GTK answers the type name when
// none was given).
std::string GivenName(GtkWidget *w) {
    const char *name = gtk_widget_get_name(w);
    // A widget deliberately named like its own type, such as GtkButton, therefore counts as
    // unnamed too.
    if (!name || std::strcmp(name, G_OBJECT_TYPE_NAME(w)) == 0)
        return {};
    return name;
}

std::string Kind(GtkWidget *w) {
    std::string type = G_OBJECT_TYPE_NAME(w);
    return type.rfind("Gtk", 0) == 0 ? type.substr(3) : type;
}

bool IsPassword(GtkWidget *w) {
    return GTK_IS_ENTRY(w) && !gtk_entry_get_visibility(GTK_ENTRY(w));
}

std::string TextOf(GtkWidget *w) {
    const char *t = nullptr;
    if (GTK_IS_LABEL(w))
        t = gtk_label_get_text(GTK_LABEL(w));
    else if (GTK_IS_ENTRY(w))
        t = IsPassword(w) ? "" : gtk_entry_get_text(GTK_ENTRY(w));
    else if (GTK_IS_MENU_ITEM(w))
        t = gtk_menu_item_get_label(GTK_MENU_ITEM(w));
    else if (GTK_IS_BUTTON(w))
        t = gtk_button_get_label(GTK_BUTTON(w));
    else if (GTK_IS_WINDOW(w))
        t = gtk_window_get_title(GTK_WINDOW(w));
    // GTK answers null for a button without a label or a window without a title; std::string must
    // not be built from that.
    return t ? t : "";
}

bool IsSelected(GtkWidget *w) {
    // Check and radio buttons derive from the toggle button, and radio menu items from the check
    // menu item, so two tests cover them.
    if (GTK_IS_TOGGLE_BUTTON(w))
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
    if (GTK_IS_CHECK_MENU_ITEM(w))
        return gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(w));
    return false;
}

std::string RowText(GtkTreeModel *model, GtkTreeIter *iter, int column) {
    // The type test matters: gtk_tree_model_get stores a value of the column's own type, so any
    // other column would be misread as a string pointer. The string it hands back is a copy that
    // must be freed.
    if (column < 0 || column >= gtk_tree_model_get_n_columns(model) ||
        gtk_tree_model_get_column_type(model, column) != G_TYPE_STRING)
        return {};
    gchar *text = nullptr;
    gtk_tree_model_get(model, iter, column, &text, -1);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

std::string PathText(GtkTreePath *path) {
    gchar *s = gtk_tree_path_to_string(path);
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

// The next row below path in display order: its first child when
// expanded, else its next sibling, else the next sibling of the nearest
// parent that has one. false at the end.
bool NextShown(GtkTreeView *view, GtkTreeModel *model, GtkTreePath *path) {
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter(model, &iter, path))
        return false;
    if (gtk_tree_view_row_expanded(view, path) && gtk_tree_model_iter_has_child(model, &iter)) {
        gtk_tree_path_down(path);
        return true;
    }
    // Example: after 0:1, the last child of 0, the loop tries 0:2, finds no row, goes up to 0 and
    // steps on to 1.
    for (;;) {
        gtk_tree_path_next(path);
        if (gtk_tree_model_get_iter(model, &iter, path))
            return true;
        // The depth is tested first because going up from a top-level path would leave an empty
        // one. On false, path no longer names a row.
        if (gtk_tree_path_get_depth(path) <= 1 || !gtk_tree_path_up(path))
            return false;
    }
}

// The walk through one window. out is borrowed from the caller and must outlive the Writer; window
// is the id passed along with each line.
struct Writer {
    std::string &out;
    std::string window;
    int originX = 0, originY = 0; // the toplevel's origin on the screen
    GtkWidget *toplevel = nullptr;

    // Maps a box in w's coordinates to the screen. With the origin at 200,100, a point that lies
    // at 10,30 in the toplevel becomes 210,130; the size is unchanged.
    probe::Box OnScreen(GtkWidget *w, int x, int y, int width, int height) const {
        int tx = 0, ty = 0;
        gtk_widget_translate_coordinates(w, toplevel, x, y, &tx, &ty);
        return {originX + tx, originY + ty, width, height};
    }

    void TreeRows(GtkWidget *w, const std::string &name) {
        GtkTreeView *view = GTK_TREE_VIEW(w);
        GtkTreeModel *model = gtk_tree_view_get_model(view);
        GtkTreePath *start = nullptr, *end = nullptr;
        if (!model || !gtk_tree_view_get_visible_range(view, &start, &end))
            return;
        GdkRectangle visible;
        // Supplies the rows' width: without a column, the background area below gives only a
        // usable y and height.
        gtk_tree_view_get_visible_rect(view, &visible);
        GtkTreeSelection *selection = gtk_tree_view_get_selection(view);
        GtkTreePath *path = gtk_tree_path_copy(start);
        // The comparison comes before NextShown, so the walk stops once the row at end is written
        // and never steps past the visible range.
        do {
            GdkRectangle area;
            gtk_tree_view_get_background_area(view, path, nullptr, &area);
            int wx = 0, wy = 0;
            // Row areas are relative to the bin window, which starts below the column headers; the
            // conversion adds the header's height.
            gtk_tree_view_convert_bin_window_to_widget_coords(view, 0, area.y, &wx, &wy);
            GtkTreeIter iter;
            gtk_tree_model_get_iter(model, &iter, path);
            out += probe::RowLine(
                window, name, PathText(path), OnScreen(w, wx, wy, visible.width, area.height),
                gtk_tree_selection_path_is_selected(selection, path), RowText(model, &iter, 0));
        } while (gtk_tree_path_compare(path, end) < 0 && NextShown(view, model, path));
        gtk_tree_path_free(path);
        gtk_tree_path_free(start);
        gtk_tree_path_free(end);
    }

    void IconRows(GtkWidget *w, const std::string &name) {
        GtkIconView *view = GTK_ICON_VIEW(w);
        GtkTreeModel *model = gtk_icon_view_get_model(view);
        GtkTreePath *start = nullptr, *end = nullptr;
        if (!model || !gtk_icon_view_get_visible_range(view, &start, &end))
            return;
        // -1 when the view has no text column; RowText then reads column 0.
        int column = gtk_icon_view_get_text_column(view);
        GtkTreePath *path = gtk_tree_path_copy(start);
        GtkTreeIter iter;
        // The rows are a flat list, so stepping to the next sibling is enough. The end path is
        // included, and a path without a row ends the loop.
        while (gtk_tree_path_compare(path, end) <= 0 &&
               gtk_tree_model_get_iter(model, &iter, path)) {
            GdkRectangle r;
            // Cell rectangles are already in widget coordinates, so no conversion is needed as in
            // TreeRows.
            if (gtk_icon_view_get_cell_rect(view, path, nullptr, &r))
                out += probe::RowLine(window, name, PathText(path),
                                      OnScreen(w, r.x, r.y, r.width, r.height),
                                      gtk_icon_view_path_is_selected(view, path),
                                      RowText(model, &iter, column < 0 ? 0 : column));
            gtk_tree_path_next(path);
        }
        gtk_tree_path_free(path);
        gtk_tree_path_free(start);
        gtk_tree_path_free(end);
    }

    void Widget(GtkWidget *w) {
        if (!gtk_widget_get_mapped(w))
            return; // nothing below an unmapped widget is shown either
        // An unnamed widget writes no line, but its children are still visited: a named button
        // inside a plain box is found.
        const std::string name = GivenName(w);
        if (!name.empty()) {
            GtkAllocation a;
            gtk_widget_get_allocation(w, &a);
            out += probe::ControlLine(window, name, Kind(w), OnScreen(w, 0, 0, a.width, a.height),
                                      true, gtk_widget_is_sensitive(w), IsSelected(w), TextOf(w));
            if (GTK_IS_TREE_VIEW(w))
                TreeRows(w, name);
            else if (GTK_IS_ICON_VIEW(w))
                IconRows(w, name);
        }
        // A tree view's children are its column headers (and an editor
        // while a cell is edited); its rows are described above.
        if (GTK_IS_ICON_VIEW(w) || !GTK_IS_CONTAINER(w))
            return;
        // Unlike gtk_container_foreach, this also visits internal children, such as a tree view's
        // header buttons.
        gtk_container_forall(
            GTK_CONTAINER(w),
            [](GtkWidget *child, gpointer self) { static_cast<Writer *>(self)->Widget(child); },
            this);
    }
};

std::string WindowId(GtkWidget *toplevel) {
    GdkWindow *gdk = gtk_widget_get_window(toplevel);
#ifdef GDK_WINDOWING_X11
    if (gdk && GDK_IS_X11_WINDOW(gdk))
        return std::to_string(gdk_x11_window_get_xid(gdk));
#endif
    // Without an X window the widget's address serves as the id, which is unique only while the
    // widget exists.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<void *>(toplevel));
    return buf;
}

} // namespace

std::string DescribeGtkWindows() {
    std::string out;
    GList *toplevels = gtk_window_list_toplevels();
    for (GList *l = toplevels; l; l = l->next) {
        GtkWidget *top = GTK_WIDGET(l->data);
        GdkWindow *gdk = gtk_widget_get_window(top);
        if (!gtk_widget_get_mapped(top) || !gdk)
            continue;
        int x = 0, y = 0;
        gdk_window_get_origin(gdk, &x, &y);
        GtkAllocation a;
        gtk_widget_get_allocation(top, &a);
        Writer w{out, WindowId(top), x, y, top};
        out += probe::WindowLine(w.window, TextOf(top), {x, y, a.width, a.height});
        w.Widget(top);
    }
    // Frees the list alone; the windows in it are not owned here.
    g_list_free(toplevels);
    return out;
}

GtkProbe::GtkProbe(std::string path) : file_(std::move(path)) {
    // The first description comes one interval after construction. Update's answer is dropped and
    // TRUE returned, so the timer keeps running whatever the write gave.
    timer_ = g_timeout_add(
        100,
        [](gpointer self) -> gboolean { return static_cast<GtkProbe *>(self)->Update(), TRUE; },
        this);
}

GtkProbe::~GtkProbe() {
    // The timer holds a bare pointer to this object and must not outlive it.
    if (timer_)
        g_source_remove(timer_);
}

} // namespace gtkui
