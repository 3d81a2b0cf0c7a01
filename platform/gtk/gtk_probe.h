// The automation probe's enumerator for plain GTK windows, in the format of
// platform/probe/probe_file.h. Its conventions:
// - a window is every mapped toplevel, open menus included (a menu is a
//   toplevel of its own while it is open, and its items are listed);
//   its id is its X window number;
// - a control is a widget given a name (gtk_widget_set_name); its kind is
//   its type without "Gtk" ("Button", "Entry", "MenuItem", "TreeView");
// - shown means mapped: a widget on a hidden stack page, or in a closed
//   menu, is not shown even though GTK calls it visible;
// - selected is the state of a toggle (button, check or radio menu item);
// - text: a label's, a button's or menu item's label, an entry's text
//   (never a password entry's: one whose characters are hidden), a
//   window's title;
// - rows: the rows in view of a tree view (a list or an outline) and of an
//   icon view, as R lines; the row field is the row's tree path ("2" in a
//   list, "0:1" in an outline), the text that of column 0 of its model (an
//   icon view's text column when it has one), the width that of the view's
//   visible part.
#pragma once

#include <string>

#include "platform/probe/probe_file.h"

namespace gtkui {

std::string DescribeGtkWindows();

// The probe file, rewritten every 100 ms while it changes, from the main
// loop.
class GtkProbe {
  public:
    explicit GtkProbe(std::string path);
    ~GtkProbe();
    GtkProbe(const GtkProbe &) = delete;
    GtkProbe &operator=(const GtkProbe &) = delete;
    bool Update() { return file_.Write(DescribeGtkWindows()); }

  private:
    probe::ProbeFile file_;
    unsigned timer_ = 0;
};

} // namespace gtkui
