// Drag and drop of the GTK host: GTK's drag signals on a window's drawing
// area become WM_DRAGOVER, WM_DRAGLEAVE, WM_DROPDATA and WM_DRAGEND.
//
// Both halves skip GTK's default handling: a drop target answers every motion
// itself (gdk_drag_status; no action shows the source's no-drop pointer),
// asks for the data only on a drop, and finishes the drop with the action the
// window took; a drag source renders its offer on request. Neither side ever
// asks for or carries out a deletion: a move out of a window leaves its
// source alone, and a move into one never deletes the other program's files.
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/ui/host_gtk_native.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

using Native = GtkHost::Native;

Native *NativeOf(gpointer data) {
    return static_cast<Native *>(data);
}

unsigned FromGdk(GdkDragAction actions) {
    unsigned out = kDropNone;
    if (actions & GDK_ACTION_COPY)
        out |= kDropCopy;
    if (actions & GDK_ACTION_MOVE)
        out |= kDropMove;
    return out;
}

GdkDragAction ToGdk(unsigned actions) {
    int out = 0;
    if (actions & kDropCopy)
        out |= GDK_ACTION_COPY;
    if (actions & kDropMove)
        out |= GDK_ACTION_MOVE;
    return static_cast<GdkDragAction>(out);
}

// A drag shows one action at a time; a window that answers with both gets
// the copy, which loses nothing.
unsigned OneAction(unsigned actions) {
    return (actions & kDropCopy) ? kDropCopy : (actions & kDropMove) ? kDropMove : kDropNone;
}

std::vector<std::string> TargetsOf(GdkDragContext *context) {
    std::vector<std::string> targets;
    for (GList *l = gdk_drag_context_list_targets(context); l; l = l->next) {
        gchar *name = gdk_atom_name(GDK_POINTER_TO_ATOM(l->data));
        targets.emplace_back(name);
        g_free(name);
    }
    return targets;
}

bool FromThisProcess(GdkDragContext *context) {
    return gtk_drag_get_source_widget(context) != nullptr;
}

// The window's answer to the drag at (x, y), limited to what the source allows.
unsigned AskDragOver(Native *n, GdkDragContext *context, gint x, gint y) {
    DragOverInfo info{{x, y},
                      TargetsOf(context),
                      FromGdk(gdk_drag_context_get_actions(context)),
                      FromThisProcess(context)};
    auto answer = static_cast<unsigned>(
        DeliverMessage(n->hwnd, WM_DRAGOVER, 0, reinterpret_cast<LPARAM>(&info)));
    return OneAction(answer & info.actions);
}

// The first of the window's accepted targets that the source offers.
std::optional<std::string> ChooseTarget(const Native *n, GdkDragContext *context) {
    std::vector<std::string> offered = TargetsOf(context);
    for (const std::string &target : n->dropTargets)
        if (std::ranges::find(offered, target) != offered.end())
            return target;
    return std::nullopt;
}

// ---- the drop target --------------------------------------------------------

gboolean OnDragMotion(GtkWidget *, GdkDragContext *context, gint x, gint y, guint time,
                      gpointer data) {
    gdk_drag_status(context, ToGdk(AskDragOver(NativeOf(data), context, x, y)), time);
    return TRUE;
}

// GTK leaves the widget just before it drops on it; the window hears the drop
// instead (or the leave later, when the drop brings no data).
bool DropStarting() {
    GdkEvent *event = gtk_get_current_event();
    bool dropping = event && event->type == GDK_DROP_START;
    if (event)
        gdk_event_free(event);
    return dropping;
}

void OnDragLeave(GtkWidget *, GdkDragContext *, guint, gpointer data) {
    if (!DropStarting())
        DeliverMessage(NativeOf(data)->hwnd, WM_DRAGLEAVE, 0, 0);
}

// A drop that brings the window no WM_DROPDATA ends its hover with a leave.
void RefuseDrop(Native *n, GdkDragContext *context, guint time) {
    DeliverMessage(n->hwnd, WM_DRAGLEAVE, 0, 0);
    gtk_drag_finish(context, FALSE, FALSE, time);
}

// The window answers once more where the drop happens; the data is asked for
// only when it takes the drop and the source offers a target it accepts.
gboolean OnDragDrop(GtkWidget *widget, GdkDragContext *context, gint x, gint y, guint time,
                    gpointer data) {
    Native *n = NativeOf(data);
    unsigned action = AskDragOver(n, context, x, y);
    std::optional<std::string> target = ChooseTarget(n, context);
    if (action == kDropNone || !target) {
        RefuseDrop(n, context, time);
        return TRUE;
    }
    n->pendingDrop = Native::PendingDrop{context, time, {x, y}, action, *target};
    gtk_drag_get_data(widget, context, gdk_atom_intern(target->c_str(), FALSE), time);
    return TRUE;
}

// The source's data arrived (a negative length: it refused to render it).
// The window's answer is the action taken, which the source learns before
// the drop finishes; a finished drop never asks the source to delete.
void OnDragDataReceived(GtkWidget *, GdkDragContext *context, gint, gint,
                        GtkSelectionData *selection, guint, guint time, gpointer data) {
    Native *n = NativeOf(data);
    if (!n->pendingDrop || n->pendingDrop->context != context)
        return;
    Native::PendingDrop drop = std::move(*n->pendingDrop);
    n->pendingDrop.reset();
    gint length = gtk_selection_data_get_length(selection);
    if (length < 0) {
        RefuseDrop(n, context, time);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(gtk_selection_data_get_data(selection));
    DropInfo info{drop.client, drop.target,
                  length > 0 ? std::string(bytes, static_cast<std::size_t>(length)) : std::string(),
                  drop.action, FromThisProcess(context)};
    unsigned taken = OneAction(static_cast<unsigned>(
        DeliverMessage(n->hwnd, WM_DROPDATA, 0, reinterpret_cast<LPARAM>(&info))));
    if (taken != kDropNone)
        gdk_drag_status(context, ToGdk(taken), time);
    gtk_drag_finish(context, taken != kDropNone, FALSE, time);
}

// ---- the drag source ----------------------------------------------------------

void OnDragDataGet(GtkWidget *, GdkDragContext *context, GtkSelectionData *selection, guint index,
                   guint, gpointer data) {
    Native *n = NativeOf(data);
    if (!n->drag || n->drag->context != context)
        return;
    const DataOffer &offer = n->drag->offer;
    if (index >= offer.targets.size() || !offer.render)
        return;
    if (std::optional<std::string> bytes = offer.render(offer.targets[index]))
        gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                               reinterpret_cast<const guchar *>(bytes->data()),
                               static_cast<gint>(bytes->size()));
}

// Returning TRUE skips the animation of the icon flying back: the window
// hears at once that nothing was done.
gboolean OnDragFailed(GtkWidget *, GdkDragContext *context, GtkDragResult, gpointer data) {
    Native *n = NativeOf(data);
    if (n->drag && n->drag->context == context)
        n->drag->failed = true;
    return TRUE;
}

void OnDragEnd(GtkWidget *, GdkDragContext *context, gpointer data) {
    Native *n = NativeOf(data);
    if (!n->drag || n->drag->context != context)
        return;
    bool done = !n->drag->failed && gdk_drag_drop_succeeded(context);
    unsigned action =
        done ? OneAction(FromGdk(gdk_drag_context_get_selected_action(context))) : kDropNone;
    n->drag.reset();
    DeliverMessage(n->hwnd, WM_DRAGEND, action, 0);
}

// The button the drag follows: the one pressed, or the one held during a move.
int HeldButton(const GdkEvent *event) {
    if (event && (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS))
        return static_cast<int>(event->button.button);
    if (event && event->type == GDK_MOTION_NOTIFY && (event->motion.state & GDK_BUTTON3_MASK) &&
        !(event->motion.state & GDK_BUTTON1_MASK))
        return 3;
    return 1;
}

} // namespace

void ConnectDragAndDrop(Native *n) {
    struct Signal {
        const char *name;
        GCallback handler;
    } const signals[] = {
        {"drag-motion", G_CALLBACK(OnDragMotion)},
        {"drag-leave", G_CALLBACK(OnDragLeave)},
        {"drag-drop", G_CALLBACK(OnDragDrop)},
        {"drag-data-received", G_CALLBACK(OnDragDataReceived)},
        {"drag-data-get", G_CALLBACK(OnDragDataGet)},
        {"drag-failed", G_CALLBACK(OnDragFailed)},
        {"drag-end", G_CALLBACK(OnDragEnd)},
        // drag-data-delete is left unconnected: nothing is deleted on a
        // target's word.
    };
    for (const Signal &s : signals)
        g_signal_connect(n->area, s.name, s.handler, n);
}

// Forgotten first, so that the signals the cancel raises find no drag.
void CancelOwnDrag(Native *n) {
    if (!n->drag)
        return;
    GdkDragContext *context = n->drag->context;
    n->drag.reset();
    if (context)
        gtk_drag_cancel(context);
}

void AbandonDragAndDrop(Native *n) {
    if (n->pendingDrop) {
        gtk_drag_finish(n->pendingDrop->context, FALSE, FALSE, n->pendingDrop->time);
        n->pendingDrop.reset();
    }
    CancelOwnDrag(n);
}

// Without GTK's default handling: the motion, drop and data handlers above
// decide everything. An empty list takes the window out of drops.
void GtkHost::AcceptDrops(HWND hwnd, std::vector<std::string> targets) {
    Native *n = Find(hwnd);
    if (!n)
        return;
    n->dropTargets = std::move(targets);
    if (n->dropTargets.empty()) {
        gtk_drag_dest_unset(n->area);
        return;
    }
    gtk_drag_dest_set(n->area, static_cast<GtkDestDefaults>(0), nullptr, 0,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
}

// GTK takes the pointer from the event being handled (the press, or a move
// with the button held); a drag it cannot start ends at once with nothing done.
void GtkHost::StartDrag(HWND source, DataOffer offer, unsigned actions) {
    Native *n = Find(source);
    if (!n || FromGdk(ToGdk(actions)) == kDropNone || offer.targets.empty()) {
        ui::PostMessage(source, WM_DRAGEND, kDropNone);
        return;
    }
    CancelOwnDrag(n);
    GtkTargetList *list = gtk_target_list_new(nullptr, 0);
    for (std::size_t i = 0; i < offer.targets.size(); ++i)
        gtk_target_list_add(list, gdk_atom_intern(offer.targets[i].c_str(), FALSE), 0,
                            static_cast<guint>(i));
    n->drag = Native::OutgoingDrag{std::move(offer)};
    GdkEvent *event = gtk_get_current_event();
    GdkDragContext *context = gtk_drag_begin_with_coordinates(n->area, list, ToGdk(actions),
                                                              HeldButton(event), event, -1, -1);
    if (event)
        gdk_event_free(event);
    gtk_target_list_unref(list);
    if (!context) {
        n->drag.reset();
        ui::PostMessage(source, WM_DRAGEND, kDropNone);
        return;
    }
    n->drag->context = context;
    ui::PostMessage(source, WM_CANCELMODE);
}

} // namespace ui
