// A plain GTK window for the probe's own test: named, unnamed and
// insensitive widgets, a stack with a hidden page, a password entry, a
// list of 10,000 rows, an expanded outline, an icon view and a menu.
//
//   gtk_probe_demo PROBE_FILE
#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/gtk_probe.h"

namespace {

// Returns the same widget it was given, so a new widget can be named inside the call that packs
// it. The name is the GTK widget name, separate from any label the user sees.
GtkWidget *Named(GtkWidget *w, const char *name) {
    gtk_widget_set_name(w, name);
    return w;
}

// The size request fixes a minimum of 220 by `height` pixels. The child scrolls inside it, so a
// long list does not ask the window for the height of all its rows.
GtkWidget *Scrolled(GtkWidget *child, int height) {
    GtkWidget *s = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_size_request(s, 220, height);
    gtk_container_add(GTK_CONTAINER(s), child);
    return s;
}

GtkWidget *BigList() {
    GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
    for (int i = 0; i < 10000; ++i) {
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        // The store copies the string, so the temporary need only last for this call. The -1 ends
        // the list of column and value pairs.
        gtk_list_store_set(store, &it, 0, ("row " + std::to_string(i)).c_str(), -1);
    }
    GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    // The view holds its own reference to the model. Dropping this one leaves the view as owner,
    // and the store goes when the view does.
    g_object_unref(store);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                                gtk_tree_view_column_new_with_attributes(
                                    "Name", gtk_cell_renderer_text_new(), "text", 0, nullptr));
    return Named(view, "bigList");
}

GtkWidget *Outline() {
    GtkTreeStore *store = gtk_tree_store_new(1, G_TYPE_STRING);
    // The nullptr pads the shorter branch and stops the inner loop: A gets two children and B gets
    // one.
    const char *tree[][3] = {{"A", "A1", "A2"}, {"B", "B1", nullptr}};
    for (auto &branch : tree) {
        GtkTreeIter parent;
        // A null parent makes a top-level row; the children below pass `&parent` instead.
        gtk_tree_store_append(store, &parent, nullptr);
        gtk_tree_store_set(store, &parent, 0, branch[0], -1);
        for (int i = 1; i < 3 && branch[i]; ++i) {
            GtkTreeIter child;
            gtk_tree_store_append(store, &child, &parent);
            gtk_tree_store_set(store, &child, 0, branch[i], -1);
        }
    }
    GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                                gtk_tree_view_column_new_with_attributes(
                                    "Folder", gtk_cell_renderer_text_new(), "text", 0, nullptr));
    // Expands only rows already in the model, so it has to follow the filling loop. Five rows are
    // then open to view: A, A1, A2, B, B1.
    gtk_tree_view_expand_all(GTK_TREE_VIEW(view));
    return Named(view, "outline");
}

GtkWidget *Icons() {
    GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
    for (const char *name : {"one", "two", "three"}) {
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        gtk_list_store_set(store, &it, 0, name, -1);
    }
    GtkWidget *view = gtk_icon_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    // An icon view has no text column by default, and without this the three items would show no
    // text.
    gtk_icon_view_set_text_column(GTK_ICON_VIEW(view), 0);
    return Named(view, "icons");
}

GtkWidget *MenuBar() {
    GtkWidget *bar = gtk_menu_bar_new();
    GtkWidget *file = Named(gtk_menu_item_new_with_label("File"), "fileMenu");
    GtkWidget *menu = gtk_menu_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(menu),
                          Named(gtk_menu_item_new_with_label("Open"), "openItem"));
    GtkWidget *quit = Named(gtk_menu_item_new_with_label("Quit"), "quitItem");
    gtk_widget_set_sensitive(quit, FALSE);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), quit);
    // The menu hangs off the File item and is not packed in the window; it pops up in a window of
    // its own.
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(file), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), file);
    return bar;
}

} // namespace

int main(int argc, char **argv) {
    // Runs before the argument count is checked because it removes the options GTK itself
    // understands from argc and argv. What must remain is the program name and one path.
    gtk_init(&argc, &argv);
    if (argc != 2)
        return 2;
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Probe test");
    // Closing the window ends gtk_main, which lets main return.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget *column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(column), MenuBar(), FALSE, FALSE, 0);
    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(row), Named(gtk_button_new_with_label("OK"), "okBtn"), FALSE, FALSE,
                       0);
    // Deliberately not passed through Named: GTK then reports the widget's type name, GtkButton,
    // as its name.
    gtk_box_pack_start(GTK_BOX(row), gtk_button_new_with_label("Unnamed"), FALSE, FALSE, 0);
    GtkWidget *off = Named(gtk_button_new_with_label("Off"), "offBtn");
    gtk_widget_set_sensitive(off, FALSE);
    gtk_box_pack_start(GTK_BOX(row), off, FALSE, FALSE, 0);
    GtkWidget *tick = Named(gtk_check_button_new_with_label("Tick"), "tickBox");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(tick), TRUE);
    gtk_box_pack_start(GTK_BOX(row), tick, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), row, FALSE, FALSE, 0);

    GtkWidget *fields = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    GtkWidget *password = Named(gtk_entry_new(), "pwdField");
    // Changes only what is drawn. The entry's text property still holds the real characters, so
    // code that reads it must check the visibility flag itself.
    gtk_entry_set_visibility(GTK_ENTRY(password), FALSE);
    gtk_entry_set_text(GTK_ENTRY(password), "secret");
    GtkWidget *plain = Named(gtk_entry_new(), "nameField");
    gtk_entry_set_text(GTK_ENTRY(plain), "plain");
    gtk_box_pack_start(GTK_BOX(fields), password, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(fields), plain, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), fields, FALSE, FALSE, 0);

    GtkWidget *stack = gtk_stack_new();
    gtk_stack_add_named(GTK_STACK(stack), Named(gtk_label_new("Shown"), "shownLabel"), "one");
    // show_all marks this label visible too, but the stack maps only its current page. The visible
    // flag alone therefore does not tell whether it is on screen; the mapped state does.
    gtk_stack_add_named(GTK_STACK(stack), Named(gtk_label_new("Hidden"), "hiddenLabel"), "two");
    gtk_box_pack_start(GTK_BOX(column), stack, FALSE, FALSE, 0);

    GtkWidget *views = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(views), Scrolled(BigList(), 300), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(views), Scrolled(Outline(), 300), FALSE, FALSE, 0);
    // The icon view alone takes spare width; the two tree views keep the width they request.
    gtk_box_pack_start(GTK_BOX(views), Scrolled(Icons(), 300), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), views, TRUE, TRUE, 0);

    gtk_container_add(GTK_CONTAINER(window), column);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 500);
    gtk_widget_show_all(window);
    // A stack switches only to a child that is itself visible, so this comes after show_all.
    gtk_stack_set_visible_child_name(GTK_STACK(stack), "one");
    // Made once the widgets exist and are shown, and before the main loop starts. As a local of
    // main it lives until gtk_main has returned.
    gtkui::GtkProbe probe(argv[1]);
    gtk_main();
    return 0;
}
