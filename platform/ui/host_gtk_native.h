// The GTK objects of one window of the GTK host, shared by the files that
// make up that host (host_gtk.cpp: windows, input, the clipboard;
// host_gtk_dnd.cpp: drag and drop). Nothing outside the host includes it.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/host_gtk.h"

namespace ui {

struct GtkHost::Native {
    HWND hwnd = 0;
    GtkWidget *window = nullptr;
    GtkWidget *area = nullptr;
    GtkIMContext *im = nullptr;
    GtkWidget *shadow = nullptr; // a click-through layer, only where windows can be translucent
    ShadowParams shadowParams;
    Size roundCorner; // ellipse of the corners; 0, 0: square
    Size shapedFor;   // the size the outline was last cut for

    // Drops: the targets the window accepts, first preferred (empty: none),
    // and the drop whose data is on its way.
    struct PendingDrop {
        GdkDragContext *context;
        guint time;
        Point client;
        unsigned action;
        std::string target;
    };
    std::vector<std::string> dropTargets;
    std::optional<PendingDrop> pendingDrop;

    // The drag this window started, until GTK ends it.
    struct OutgoingDrag {
        DataOffer offer;
        GdkDragContext *context = nullptr;
        bool failed = false; // cancelled, refused or dropped nowhere
    };
    std::optional<OutgoingDrag> drag;
};

// Connects a new window's drag-and-drop signals (host_gtk_dnd.cpp).
void ConnectDragAndDrop(GtkHost::Native *n);
// Ends what a window being destroyed has in flight: its own drag is
// cancelled, a drop awaiting data is refused.
void AbandonDragAndDrop(GtkHost::Native *n);

} // namespace ui
