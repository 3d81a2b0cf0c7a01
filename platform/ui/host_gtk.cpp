/*
 * Drives real windows with GTK 3: signal handlers turn native events into window messages, and the
 * host methods carry requests back to GTK widgets. CreateNative builds one record per window,
 * passes its address to the signal handlers and keeps it in a map until DestroyNative. Queued
 * messages are served by a source on the default main context, which RunUntil iterates, so
 * messages, timers and native events share one loop. The clipboard part keeps the current offer on
 * the heap and lets GTK's clear callback decide when it ends and who is told.
 */
#include "platform/ui/host_gtk.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/host_gtk_native.h"
#include "platform/ui/shadow.h"
#include "platform/ui/text_util.h"
#include "platform/ui/window.h"

namespace ui {

// ===========================================================================
// Native events to window messages: one small function per event
// ===========================================================================

namespace {

// GDK reports the modifiers and buttons as they were just before the event, so a press does not
// yet include its own button; OnButtonPress adds that one itself.
WPARAM KeyState(guint state) {
    WPARAM k = 0;
    if (state & GDK_SHIFT_MASK)
        k |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK)
        k |= MK_CONTROL;
    if (state & GDK_MOD1_MASK)
        k |= MK_ALT;
    if (state & GDK_BUTTON1_MASK)
        k |= MK_LBUTTON;
    if (state & GDK_BUTTON3_MASK)
        k |= MK_RBUTTON;
    return k;
}

// Fractions are cut off: (10.7, 4.2) becomes (10, 4). Whether the result is in client or screen
// coordinates depends on which pair of the event the caller passes.
LPARAM Where(double x, double y) {
    return MakeLParam(static_cast<int>(x), static_cast<int>(y));
}

struct KeyMapping {
    guint keyval;
    UINT vk;
};

// Keys the windows act on, as the virtual keys they compare against.
constexpr KeyMapping kKeys[] = {
    {GDK_KEY_Return, VK_RETURN},     {GDK_KEY_KP_Enter, VK_RETURN},
    {GDK_KEY_Escape, VK_ESCAPE},     {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},  {GDK_KEY_BackSpace, VK_BACK},
    {GDK_KEY_Delete, VK_DELETE},     {GDK_KEY_Left, VK_LEFT},
    {GDK_KEY_Right, VK_RIGHT},       {GDK_KEY_Up, VK_UP},
    {GDK_KEY_Down, VK_DOWN},         {GDK_KEY_Home, VK_HOME},
    {GDK_KEY_End, VK_END},           {GDK_KEY_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},    {GDK_KEY_space, VK_SPACE},
    {GDK_KEY_Shift_L, VK_SHIFT},     {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL}, {GDK_KEY_Control_R, VK_CONTROL},
};

// Table first, then function keys by offset, then letters and digits by their uppercase character:
// F5 gives VK_F2 - 1 + 4, and 'a' gives 'A'. A result of 0 means the key is unknown, and the
// callers then send no key message.
UINT VirtualKey(guint keyval) {
    for (const KeyMapping &k : kKeys)
        if (k.keyval == keyval)
            return k.vk;
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
        return VK_F2 - 1 + (keyval - GDK_KEY_F1);
    guint upper = gdk_keyval_to_upper(keyval);
    if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9'))
        return upper;
    return 0;
}

HWND HandleOf(gpointer data) {
    return static_cast<GtkHost::Native *>(data)->hwnd;
}

// The canvas lives on the stack and its address travels in the WPARAM, so it is good only while
// the WM_PAINT handler runs and must not be kept.
gboolean OnDraw(GtkWidget *, cairo_t *cr, gpointer data) {
    Canvas canvas(cr);
    DeliverMessage(HandleOf(data), WM_PAINT, reinterpret_cast<WPARAM>(&canvas), 0);
    return TRUE;
}

// A press first asks the window whether it lies in its caption band.
gboolean OnButtonPress(GtkWidget *widget, GdkEventButton *e, gpointer data) {
    auto *n = static_cast<GtkHost::Native *>(data);
    gtk_widget_grab_focus(widget);
    WPARAM keys = KeyState(e->state);
    // GDK reports the second press of a double click as an ordinary press first and then as this
    // extra event, so WM_LBUTTONDOWN comes before WM_LBUTTONDBLCLK.
    if (e->type == GDK_2BUTTON_PRESS && e->button == 1) {
        DeliverMessage(n->hwnd, WM_LBUTTONDBLCLK, keys | MK_LBUTTON, Where(e->x, e->y));
        return TRUE;
    }
    // Double clicks of other buttons and triple clicks stop here; their ordinary presses have
    // already been reported.
    if (e->type != GDK_BUTTON_PRESS)
        return TRUE;
    if (e->button == 3) {
        DeliverMessage(n->hwnd, WM_RBUTTONDOWN, keys | MK_RBUTTON, Where(e->x, e->y));
        return TRUE;
    }
    if (e->button != 1)
        return FALSE;
    // The hit test takes screen coordinates, unlike the button messages, which use coordinates
    // within the drawing area.
    LPARAM screen = Where(e->x_root, e->y_root);
    if (DeliverMessage(n->hwnd, WM_NCHITTEST, 0, screen) == HTCAPTION) {
        // From here the window manager moves the window. A press on the caption is therefore not
        // followed by WM_LBUTTONDOWN.
        gtk_window_begin_move_drag(GTK_WINDOW(n->window), 1, static_cast<int>(e->x_root),
                                   static_cast<int>(e->y_root), e->time);
        return TRUE;
    }
    DeliverMessage(n->hwnd, WM_LBUTTONDOWN, keys | MK_LBUTTON, Where(e->x, e->y));
    return TRUE;
}

gboolean OnButtonRelease(GtkWidget *, GdkEventButton *e, gpointer data) {
    UINT msg = e->button == 3 ? WM_RBUTTONUP : e->button == 1 ? WM_LBUTTONUP : 0;
    if (msg)
        DeliverMessage(HandleOf(data), msg, KeyState(e->state), Where(e->x, e->y));
    return TRUE;
}

gboolean OnMotion(GtkWidget *, GdkEventMotion *e, gpointer data) {
    DeliverMessage(HandleOf(data), WM_MOUSEMOVE, KeyState(e->state), Where(e->x, e->y));
    return TRUE;
}

gboolean OnLeave(GtkWidget *, GdkEventCrossing *e, gpointer data) {
    // Crossings caused by a pointer grab starting or ending have another mode; the pointer did not
    // really leave then, and reporting them would drop hover state by mistake.
    if (e->mode == GDK_CROSSING_NORMAL)
        DeliverMessage(HandleOf(data), WM_MOUSELEAVE, 0, 0);
    return TRUE;
}

// One wheel notch is 120, positive for up. Smooth scrolling is scaled the same way with the sign
// turned, so a delta_y of 0.5 gives -60. Sideways scrolling leaves the delta at 0 and sends
// nothing.
gboolean OnScroll(GtkWidget *, GdkEventScroll *e, gpointer data) {
    int delta = 0;
    if (e->direction == GDK_SCROLL_UP)
        delta = 120;
    else if (e->direction == GDK_SCROLL_DOWN)
        delta = -120;
    else if (e->direction == GDK_SCROLL_SMOOTH)
        delta = static_cast<int>(-e->delta_y * 120);
    // The signed delta is packed into the upper 16 bits of the WPARAM, the key state below it:
    // -120 is stored as 0xFF88, and the receiver must read it back as a signed 16-bit value.
    if (delta != 0)
        DeliverMessage(HandleOf(data), WM_MOUSEWHEEL,
                       (static_cast<WPARAM>(delta & 0xffff) << 16) | KeyState(e->state),
                       Where(e->x, e->y));
    return TRUE;
}

// Whether a key event is for the input method: typing (no Ctrl or Alt) while
// the focused control takes text. Otherwise Space and Enter are keys that
// press the focused button, and the input method forgets any composing.
bool ForInputMethod(GtkHost::Native *n, GdkEventKey *e) {
    if (!(e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) && WindowTakesText(n->hwnd))
        return true;
    // Keys that bypass the input method would otherwise leave a half-composed character behind, to
    // be joined to whatever is typed later.
    gtk_im_context_reset(n->im);
    return false;
}

// Text goes through the input method; the keys it does not take become key messages.
gboolean OnKeyPress(GtkWidget *, GdkEventKey *e, gpointer data) {
    auto *n = static_cast<GtkHost::Native *>(data);
    if (ForInputMethod(n, e) && gtk_im_context_filter_keypress(n->im, e))
        return TRUE;
    if (UINT vk = VirtualKey(e->keyval))
        DeliverMessage(n->hwnd, WM_KEYDOWN, vk, static_cast<LPARAM>(KeyState(e->state)));
    // TRUE even for keys without a mapping: it stops GTK's own window bindings, such as Tab moving
    // the focus between widgets, from acting on the key as well.
    return TRUE;
}

gboolean OnKeyRelease(GtkWidget *, GdkEventKey *e, gpointer data) {
    auto *n = static_cast<GtkHost::Native *>(data);
    // Input methods follow releases as well as presses, so a release passes through the same
    // choice before it can become WM_KEYUP.
    if (ForInputMethod(n, e) && gtk_im_context_filter_keypress(n->im, e))
        return TRUE;
    if (UINT vk = VirtualKey(e->keyval))
        DeliverMessage(n->hwnd, WM_KEYUP, vk, static_cast<LPARAM>(KeyState(e->state)));
    return TRUE;
}

// Committed text may hold several characters at once; each code point becomes its own WM_UNICHAR,
// in order.
void OnCommit(GtkIMContext *, const char *text, gpointer data) {
    for (char32_t cp : Utf8ToU32(text))
        DeliverMessage(HandleOf(data), WM_UNICHAR, cp, 0);
}

// The composing text goes to the window as it changes, and once more empty.
void OnPreeditChanged(GtkIMContext *im, gpointer data) {
    gchar *text = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(im, &text, nullptr, &cursor);
    // The cursor is counted in characters, not bytes. The text pointer in the LPARAM is freed
    // right after delivery, so a handler that needs the text later must copy it.
    DeliverMessage(HandleOf(data), WM_IME_COMPOSITION, static_cast<WPARAM>(std::max(0, cursor)),
                   reinterpret_cast<LPARAM>(text ? text : ""));
    g_free(text);
}

// FALSE, here and in OnFocusOut, lets GTK's own focus handling run after the window has been told.
gboolean OnFocusIn(GtkWidget *, GdkEventFocus *, gpointer data) {
    gtk_im_context_focus_in(static_cast<GtkHost::Native *>(data)->im);
    DeliverMessage(HandleOf(data), WM_SETFOCUS, 0, 0);
    return FALSE;
}

gboolean OnFocusOut(GtkWidget *, GdkEventFocus *, gpointer data) {
    gtk_im_context_focus_out(static_cast<GtkHost::Native *>(data)->im);
    DeliverMessage(HandleOf(data), WM_KILLFOCUS, 0, 0);
    return FALSE;
}

// The layer is the window's rectangle moved by the offsets and grown by `size` on each side. With
// offsets of 5 and a size of 8, a window at (100, 100) measuring 200 by 100 gets a layer at (97,
// 97) measuring 216 by 116. OnDrawShadow reverses this sum, so the two must change together.
void MoveShadow(GtkHost::Native *n, const Rect &r) {
    if (!n->shadow)
        return;
    const ShadowParams &p = n->shadowParams;
    gtk_window_move(GTK_WINDOW(n->shadow), r.left + p.xOffset - p.size, r.top + p.yOffset - p.size);
    gtk_window_resize(GTK_WINDOW(n->shadow), r.Width() + 2 * p.size, r.Height() + 2 * p.size);
}

// Cuts the window's outline to a rectangle of `size` with rounded corners,
// for drawing and for input alike.
void ApplyShape(GtkHost::Native *n, Size size) {
    // Recorded before the early return too, so that OnConfigure does not come back here for the
    // same size when the corners are square.
    n->shapedFor = size;
    if (n->roundCorner == Size{} || size.cx <= 0 || size.cy <= 0) {
        // A null region removes an earlier shape, which makes the window a full rectangle again
        // for drawing and clicks.
        gtk_widget_shape_combine_region(n->window, nullptr);
        gtk_widget_input_shape_combine_region(n->window, nullptr);
        return;
    }
    // One bit per pixel: a pixel is either inside the outline or outside it, with no soft edge.
    // `roundCorner` holds the full width and height of the corner ellipse, so (10, 10) is drawn
    // with radii of 5.
    cairo_surface_t *mask = cairo_image_surface_create(CAIRO_FORMAT_A1, size.cx, size.cy);
    cairo_t *cr = cairo_create(mask);
    Canvas(cr).FillRoundRect({0, 0, size.cx, size.cy}, n->roundCorner.cx / 2, n->roundCorner.cy / 2,
                             0xFF000000);
    cairo_destroy(cr);
    cairo_region_t *outline = gdk_cairo_region_create_from_surface(mask);
    gtk_widget_shape_combine_region(n->window, outline);
    gtk_widget_input_shape_combine_region(n->window, outline);
    cairo_region_destroy(outline);
    cairo_surface_destroy(mask);
}

// Runs for moves and resizes, whether they were asked for by MoveNative or made by the user or the
// window manager. The window layer learns the real rectangle first, then the shadow follows.
gboolean OnConfigure(GtkWidget *, GdkEventConfigure *e, gpointer data) {
    auto *n = static_cast<GtkHost::Native *>(data);
    Rect r{e->x, e->y, e->x + e->width, e->y + e->height};
    OnNativeMoved(n->hwnd, r);
    MoveShadow(n, r);
    // The mask depends on the size alone, so a plain move, which can send many of these events,
    // does not rebuild it.
    if (n->shapedFor != Size{e->width, e->height})
        ApplyShape(n, {e->width, e->height});
    return FALSE;
}

gboolean OnWindowState(GtkWidget *, GdkEventWindowState *e, gpointer data) {
    // Iconified is tested first because a window minimized while maximized carries both flags and
    // must count as minimized.
    WindowState s = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED)   ? WindowState::Minimized
                    : (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) ? WindowState::Maximized
                                                                         : WindowState::Normal;
    OnNativeStateChanged(HandleOf(data), s);
    return FALSE;
}

// The window system's close button (or Alt+F4) asks the window to close.
gboolean OnDelete(GtkWidget *, GdkEvent *, gpointer data) {
    DeliverMessage(HandleOf(data), WM_CLOSE, 0, 0);
    // TRUE keeps GTK from destroying the window itself. What WM_CLOSE leads to is up to the
    // window, and the widgets go when DestroyNative is called.
    return TRUE;
}

// Draws the shadow into its layer, which reaches `size` beyond the window's
// rectangle moved by the offsets.
gboolean OnDrawShadow(GtkWidget *widget, cairo_t *cr, gpointer data) {
    const ShadowParams &p = static_cast<GtkHost::Native *>(data)->shadowParams;
    int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    // SOURCE replaces the pixels with transparent ones; painting transparency with the usual OVER
    // would change nothing and leave the old content under the shadow.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    Canvas canvas(cr);
    // The window's rectangle in the layer's own coordinates. In the example at MoveShadow the left
    // edge is 8 - 5 = 3, and 97 + 3 is the window's 100 again; the right edge is 216 - 8 - 5 =
    // 203, and 97 + 203 is 300.
    Rect window{p.size - p.xOffset, p.size - p.yOffset, w - p.size - p.xOffset,
                h - p.size - p.yOffset};
    PaintShadow(canvas, window, p);
    return TRUE;
}

// Queued window messages are handled from the main context.
gboolean QueuePrepare(GSource *, gint *timeout) {
    *timeout = -1;
    // True means there is work already and the loop need not wait. Otherwise the timeout of -1
    // sets no limit to the wait, so a message queued from another thread is noticed only once
    // something wakes the context, as Wake does.
    return HasPendingMessages();
}
gboolean QueueCheck(GSource *) {
    return HasPendingMessages();
}
gboolean QueueDispatch(GSource *, GSourceFunc, gpointer) {
    // Drains the queue, including messages that the handlers add while it runs.
    while (ProcessOneMessage()) {
    }
    return G_SOURCE_CONTINUE;
}
GSourceFuncs kQueueFuncs = {QueuePrepare, QueueCheck, QueueDispatch, nullptr, nullptr, nullptr};

// Allocated for each timer in SetTimer and freed by the source's destroy callback, so no other
// code may delete it.
struct TimerData {
    HWND hwnd;
    UINT id;
};

gboolean OnTimer(gpointer data) {
    auto *t = static_cast<TimerData *>(data);
    DeliverMessage(t->hwnd, WM_TIMER, t->id, 0);
    // Keeps the timer repeating. If the handler has killed this timer, its source is already
    // destroyed and the return value no longer matters.
    return G_SOURCE_CONTINUE;
}

} // namespace

// ===========================================================================
// Installation and the loop
// ===========================================================================

GtkHost *GtkHost::Install(int *argc, char ***argv) {
    // Fails when no display can be opened; no host is installed then, and the caller gets null.
    if (!gtk_init_check(argc, argv))
        return nullptr;
    auto host = std::unique_ptr<GtkHost>(new GtkHost);
    GtkHost *raw = host.get();
    GSource *source = g_source_new(&kQueueFuncs, sizeof(GSource));
    // A handler of a queued message may run a modal loop; the messages that
    // loop needs (the WM_CLOSE that ends it) are queued too, so the source
    // must dispatch again while it is dispatching.
    g_source_set_can_recurse(source, TRUE);
    raw->queueSource_ = g_source_attach(source, nullptr);
    // The context holds its own reference from attaching. The stored id is what the destructor
    // uses to remove the source.
    g_source_unref(source);
    // Ownership passes to the installed host; the returned pointer is a plain view, valid as long
    // as that host is.
    InstallHost(std::move(host));
    return raw;
}

GtkHost::~GtkHost() {
    // The default context outlives the host and would go on dispatching the queue without this.
    if (queueSource_)
        g_source_remove(queueSource_);
}

// The condition is tested before each iteration, and an iteration blocks until something is ready.
// Whoever makes `done` true from another thread must therefore call Wake afterwards.
void GtkHost::RunUntil(const std::function<bool()> &done) {
    while (!done())
        g_main_context_iteration(nullptr, TRUE);
}

void GtkHost::Wake() {
    g_main_context_wakeup(nullptr);
}

// Null for a handle without a native window, which the methods below treat as nothing to do. The
// pointer is valid until DestroyNative for that handle.
GtkHost::Native *GtkHost::Find(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.get();
}

// ===========================================================================
// Native windows
// ===========================================================================

void GtkHost::CreateNative(HWND hwnd, HWND parent, const Rect &rect) {
    auto n = std::make_unique<Native>();
    n->hwnd = hwnd;
    n->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(n->window), FALSE);
    if (Native *p = Find(parent))
        gtk_window_set_transient_for(GTK_WINDOW(n->window), GTK_WINDOW(p->window));
    n->area = gtk_drawing_area_new();
    // A drawing area does not take the keyboard focus by default, and without the focus it would
    // get no key events.
    gtk_widget_set_can_focus(n->area, TRUE);
    gtk_widget_add_events(n->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                       GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK |
                                       GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                       GDK_FOCUS_CHANGE_MASK);
    gtk_container_add(GTK_CONTAINER(n->window), n->area);
    n->im = gtk_im_multicontext_new();
    // The handlers keep this address. It stays the same when the unique_ptr moves into the map
    // below, because only the ownership moves.
    Native *raw = n.get();
    struct Signal {
        GtkWidget *on;
        const char *name;
        GCallback handler;
    } const signals[] = {
        {n->area, "draw", G_CALLBACK(OnDraw)},
        {n->area, "button-press-event", G_CALLBACK(OnButtonPress)},
        {n->area, "button-release-event", G_CALLBACK(OnButtonRelease)},
        {n->area, "motion-notify-event", G_CALLBACK(OnMotion)},
        {n->area, "leave-notify-event", G_CALLBACK(OnLeave)},
        {n->area, "scroll-event", G_CALLBACK(OnScroll)},
        {n->area, "key-press-event", G_CALLBACK(OnKeyPress)},
        {n->area, "key-release-event", G_CALLBACK(OnKeyRelease)},
        {n->area, "focus-in-event", G_CALLBACK(OnFocusIn)},
        {n->area, "focus-out-event", G_CALLBACK(OnFocusOut)},
        {n->window, "configure-event", G_CALLBACK(OnConfigure)},
        {n->window, "window-state-event", G_CALLBACK(OnWindowState)},
        {n->window, "delete-event", G_CALLBACK(OnDelete)},
    };
    for (const Signal &s : signals)
        g_signal_connect(s.on, s.name, s.handler, raw);
    g_signal_connect(n->im, "commit", G_CALLBACK(OnCommit), raw);
    g_signal_connect(n->im, "preedit-changed", G_CALLBACK(OnPreeditChanged), raw);
    g_signal_connect(n->im, "preedit-end", G_CALLBACK(OnPreeditChanged), raw);
    ConnectDragAndDrop(raw);
    gtk_window_move(GTK_WINDOW(n->window), rect.left, rect.top);
    gtk_window_set_default_size(GTK_WINDOW(n->window), std::max(1, rect.Width()),
                                std::max(1, rect.Height()));
    windows_[hwnd] = std::move(n);
}

void GtkHost::DestroyNative(HWND hwnd) {
    auto it = windows_.find(hwnd);
    if (it == windows_.end())
        return;
    // Timers go first, so none can fire for a handle that no longer has a window.
    for (auto t = timers_.begin(); t != timers_.end();) {
        if (t->first.first == hwnd) {
            g_source_remove(t->second);
            t = timers_.erase(t);
        } else {
            ++t;
        }
    }
    Native *n = it->second.get();
    AbandonDragAndDrop(n);
    // Destroying widgets can itself emit signals, such as a loss of focus. Disconnecting first
    // keeps them from reaching handlers while the record is being taken apart.
    g_signal_handlers_disconnect_by_data(n->im, n);
    g_signal_handlers_disconnect_by_data(n->area, n);
    g_signal_handlers_disconnect_by_data(n->window, n);
    g_object_unref(n->im);
    if (n->shadow)
        gtk_widget_destroy(n->shadow);
    gtk_widget_destroy(n->window);
    // Frees the record, so it must come last: the lines above still use `n`, and the shadow's draw
    // handler holds its address until that widget is destroyed.
    windows_.erase(it);
}

void GtkHost::ShowNative(HWND hwnd, bool show) {
    Native *n = Find(hwnd);
    if (!n)
        return;
    if (show) {
        if (n->shadow)
            gtk_widget_show(n->shadow);
        gtk_widget_show_all(n->window);
        // The drawing area has no GdkWindow until it is realized, so the input method can be tied
        // to it only after showing.
        gtk_im_context_set_client_window(n->im, gtk_widget_get_window(n->area));
        gtk_widget_grab_focus(n->area);
    } else {
        gtk_widget_hide(n->window);
        if (n->shadow)
            gtk_widget_hide(n->shadow);
    }
}

void GtkHost::MoveNative(HWND hwnd, const Rect &rect) {
    Native *n = Find(hwnd);
    if (!n)
        return;
    gtk_window_move(GTK_WINDOW(n->window), rect.left, rect.top);
    // GTK refuses a size of zero, so an empty rectangle becomes one pixel.
    gtk_window_resize(GTK_WINDOW(n->window), std::max(1, rect.Width()), std::max(1, rect.Height()));
    // Moves the shadow along at once; OnConfigure places it again from the position the window
    // really got.
    MoveShadow(n, rect);
}

void GtkHost::EnableNative(HWND hwnd, bool enabled) {
    if (Native *n = Find(hwnd))
        gtk_widget_set_sensitive(n->window, enabled);
}

void GtkHost::SetNativeState(HWND hwnd, WindowState state) {
    Native *n = Find(hwnd);
    if (!n)
        return;
    // A maximized window has already taken the work area itself (window.cpp):
    // the window manager is asked only to iconify it or bring it back.
    GtkWindow *w = GTK_WINDOW(n->window);
    if (state == WindowState::Minimized)
        gtk_window_iconify(w);
    else
        gtk_window_deiconify(w);
}

void GtkHost::InvalidateNative(HWND hwnd) {
    // Only marks the area; the WM_PAINT follows later from the main loop, and several calls before
    // then share one drawing.
    if (Native *n = Find(hwnd))
        gtk_widget_queue_draw(n->area);
}

void GtkHost::SetNativeTitle(HWND hwnd, const std::string &title) {
    if (Native *n = Find(hwnd))
        gtk_window_set_title(GTK_WINDOW(n->window), title.c_str());
}

void GtkHost::SetNativeCursor(HWND hwnd, CursorShape shape) {
    Native *n = Find(hwnd);
    GdkWindow *gw = n ? gtk_widget_get_window(n->area) : nullptr;
    // Before the window is first realized there is nothing to set a cursor on, and the request is
    // dropped.
    if (!gw)
        return;
    const char *name = shape == CursorShape::IBeam  ? "text"
                       : shape == CursorShape::Hand ? "pointer"
                                                    : "default";
    GdkCursor *cursor = gdk_cursor_new_from_name(gdk_window_get_display(gw), name);
    gdk_window_set_cursor(gw, cursor);
    if (cursor)
        g_object_unref(cursor);
}

// The shadow needs translucent windows; without a compositor it is left out
// rather than drawn as an opaque dark frame.
void GtkHost::ShowShadow(HWND hwnd, const ShadowParams &params, bool show) {
    Native *n = Find(hwnd);
    if (!n)
        return;
    GdkScreen *screen = gtk_widget_get_screen(n->window);
    if (!show || !gdk_screen_is_composited(screen)) {
        if (n->shadow)
            gtk_widget_hide(n->shadow);
        return;
    }
    // Stored before the layer is placed, since both MoveShadow and OnDrawShadow read the
    // parameters from the record.
    n->shadowParams = params;
    if (!n->shadow) {
        n->shadow = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_widget_set_visual(n->shadow, gdk_screen_get_rgba_visual(screen));
        gtk_widget_set_app_paintable(n->shadow, TRUE);
        gtk_widget_set_can_focus(n->shadow, FALSE);
        g_signal_connect(n->shadow, "draw", G_CALLBACK(OnDrawShadow), n);
        // Realizing creates the GdkWindow that the input shape needs. The empty region lets clicks
        // on the shadow fall through to what lies behind it.
        gtk_widget_realize(n->shadow);
        cairo_region_t *none = cairo_region_create();
        gdk_window_input_shape_combine_region(gtk_widget_get_window(n->shadow), none, 0, 0);
        cairo_region_destroy(none);
    }
    MoveShadow(n, GetWindowRect(hwnd));
    gtk_widget_show(n->shadow);
    // Raises the window again, so that the shadow just shown does not lie over it.
    gtk_window_present(GTK_WINDOW(n->window));
}

void GtkHost::SetNativeRoundCorner(HWND hwnd, Size corner) {
    Native *n = Find(hwnd);
    if (!n)
        return;
    n->roundCorner = corner;
    Rect r = GetWindowRect(hwnd);
    // Applied at once, because OnConfigure rebuilds the shape only when the size changes.
    ApplyShape(n, {r.Width(), r.Height()});
}

// GTK holds the window to the hint even when no window manager does (it
// sizes the window back when another client shrinks it).
void GtkHost::SetNativeMinSize(HWND hwnd, Size min) {
    Native *n = Find(hwnd);
    if (!n)
        return;
    GdkGeometry hints{};
    hints.min_width = min.cx;
    hints.min_height = min.cy;
    gtk_window_set_geometry_hints(GTK_WINDOW(n->window), nullptr, &hints, GDK_HINT_MIN_SIZE);
}

Rect GtkHost::WorkArea() {
    GdkDisplay *display = gdk_display_get_default();
    // Not every display names a primary monitor, so the first one stands in; with no monitor at
    // all a fixed rectangle is returned.
    GdkMonitor *monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return {0, 0, 1024, 768};
    GdkRectangle r;
    gdk_monitor_get_workarea(monitor, &r);
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// ===========================================================================
// Timers and the clipboard
// ===========================================================================

void GtkHost::SetTimer(HWND hwnd, UINT id, UINT elapseMs) {
    // Setting a timer again replaces it. Without this the old source would keep firing while its
    // id, overwritten in the map, could no longer be used to stop it.
    KillTimer(hwnd, id);
    auto *data = new TimerData{hwnd, id};
    timers_[{hwnd, id}] =
        g_timeout_add_full(G_PRIORITY_DEFAULT, std::max<UINT>(1, elapseMs), OnTimer, data,
                           [](gpointer p) { delete static_cast<TimerData *>(p); });
}

void GtkHost::KillTimer(HWND hwnd, UINT id) {
    auto it = timers_.find({hwnd, id});
    if (it == timers_.end())
        return;
    g_source_remove(it->second);
    timers_.erase(it);
}

// The clipboard: our offer is rendered on request (GTK calls ClipboardGet
// with the index of the asked target) and ends when GTK clears it, which it
// does when another owner takes the clipboard.
struct GtkHost::ClipboardOffer {
    // `owner` is 0 when no window wants to hear of the loss, and ReleaseClipboard sets it to 0 for
    // the same effect.
    GtkHost *host;
    HWND owner;
    DataOffer offer;
};

static GtkClipboard *Clipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

static void ClipboardGet(GtkClipboard *, GtkSelectionData *selection, guint index, gpointer data) {
    const DataOffer &offer = static_cast<GtkHost::ClipboardOffer *>(data)->offer;
    // Returning without setting data tells the asking program that the target was refused; the
    // same happens when `render` gives nothing.
    if (index >= offer.targets.size() || !offer.render)
        return;
    if (std::optional<std::string> bytes = offer.render(offer.targets[index]))
        gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                               reinterpret_cast<const guchar *>(bytes->data()),
                               static_cast<gint>(bytes->size()));
}

void GtkHost::OwnClipboard(HWND owner, DataOffer offer) {
    // Each entry carries its position in `targets` as the info number, which GTK hands back to
    // ClipboardGet as `index`.
    std::vector<GtkTargetEntry> entries;
    for (std::size_t i = 0; i < offer.targets.size(); ++i)
        entries.push_back(
            {const_cast<gchar *>(offer.targets[i].c_str()), 0, static_cast<guint>(i)});
    auto *mine = new ClipboardOffer{this, owner, std::move(offer)};
    // Setting a new offer clears the previous one first. Its owner hears of it
    // once the new offer is in place, before this call returns (as with the
    // headless host): reading the clipboard from inside GTK's clearing would
    // find neither offer. When another program takes the clipboard, the
    // owner hears of it at once.
    HWND replaced = 0;
    // While this pointer is set, the clear callback stores the former owner here instead of
    // sending the message. If window 1 holds the clipboard and window 2 takes it, `replaced`
    // becomes 1, the new offer is put in place, and only then does window 1 get
    // WM_DESTROYCLIPBOARD.
    replacedOwner_ = &replaced;
    installing_ = mine;
    gboolean ok = gtk_clipboard_set_with_data(
        Clipboard(), entries.data(), static_cast<guint>(entries.size()), ClipboardGet,
        [](GtkClipboard *, gpointer data) {
            auto *cleared = static_cast<ClipboardOffer *>(data);
            GtkHost *host = cleared->host;
            if (host->clipboard_ == cleared)
                host->clipboard_ = nullptr;
            if (host->installing_ == cleared) // GTK gave up installing it
                host->installing_ = nullptr;
            HWND owner = cleared->owner;
            delete cleared;
            if (host->replacedOwner_)
                *host->replacedOwner_ = owner;
            else if (owner && IsWindow(owner))
                DeliverMessage(owner, WM_DESTROYCLIPBOARD, 0, 0);
        },
        mine);
    // It points to a local variable, so it must be reset before this call returns; a null pointer
    // also switches the callback back to telling owners directly.
    replacedOwner_ = nullptr;
    if (ok)
        clipboard_ = mine;
    else
        delete installing_; // not handed to GTK (or already cleared by it: null)
    installing_ = nullptr;
    // The former owner may have been destroyed since it made its offer, so the handle is checked
    // first.
    if (replaced && IsWindow(replaced))
        DeliverMessage(replaced, WM_DESTROYCLIPBOARD, 0, 0);
}

// The owner gave it up itself: it does not hear WM_DESTROYCLIPBOARD.
void GtkHost::ReleaseClipboard(HWND owner) {
    if (!clipboard_ || clipboard_->owner != owner)
        return;
    // Must come before the clear, which runs the callback from OwnClipboard: that callback reads
    // the owner, then deletes the offer and resets `clipboard_`.
    clipboard_->owner = 0;
    gtk_clipboard_clear(Clipboard());
}

std::vector<std::string> GtkHost::ClipboardTargets() {
    // Asked of the owner each time: GTK's own list of targets is kept until
    // the display reports a change of owner, so right after this program
    // gave the clipboard up it still names the targets of the offer gone.
    GdkAtom *atoms = nullptr;
    gint count = 0;
    std::vector<std::string> targets;
    // The wait runs the main loop until the owner answers, so timers, events and queued messages
    // may be handled before this returns. The same holds for ReadClipboard.
    GtkSelectionData *data =
        gtk_clipboard_wait_for_contents(Clipboard(), gdk_atom_intern_static_string("TARGETS"));
    if (!data)
        return targets;
    // The atoms are a separate array that the caller must free, which is why the selection data
    // can go before they are read.
    gboolean listed = gtk_selection_data_get_targets(data, &atoms, &count);
    gtk_selection_data_free(data);
    if (!listed)
        return targets;
    for (gint i = 0; i < count; ++i) {
        gchar *name = gdk_atom_name(atoms[i]);
        targets.emplace_back(name);
        g_free(name);
    }
    g_free(atoms);
    return targets;
}

std::optional<std::string> GtkHost::ReadClipboard(const std::string &target) {
    GtkSelectionData *data =
        gtk_clipboard_wait_for_contents(Clipboard(), gdk_atom_intern(target.c_str(), FALSE));
    if (!data)
        return std::nullopt;
    std::optional<std::string> out;
    gint length = gtk_selection_data_get_length(data);
    // A negative length means that the target was not delivered. Zero is a real answer and gives
    // an empty string rather than nothing.
    if (length >= 0)
        out.emplace(reinterpret_cast<const char *>(gtk_selection_data_get_data(data)),
                    static_cast<std::size_t>(length));
    gtk_selection_data_free(data);
    return out;
}

void GtkHost::WatchClipboard(HWND hwnd) {
    clipboardWatchers_.push_back(hwnd);
    // One signal handler serves all watchers; later calls only add to the list it walks.
    if (watchingClipboard_)
        return;
    watchingClipboard_ = true;
    g_signal_connect(Clipboard(), "owner-change",
                     G_CALLBACK(+[](GtkClipboard *, GdkEvent *, gpointer data) {
                         // Posted rather than delivered, so the watchers read the clipboard from
                         // the message loop and not from inside GTK's signal.
                         for (HWND w : static_cast<GtkHost *>(data)->clipboardWatchers_)
                             ui::PostMessage(w, WM_CLIPBOARDUPDATE);
                     }),
                     this);
}

// Copies the window's rectangle from the root window, so whatever covers it on the screen is in
// the picture too. False when the copy or the writing of the PNG file fails.
bool GtkHost::Screenshot(HWND hwnd, const std::string &path) {
    Rect r = GetWindowRect(hwnd);
    GdkWindow *root = gdk_get_default_root_window();
    GdkPixbuf *shot = gdk_pixbuf_get_from_window(root, r.left, r.top, r.Width(), r.Height());
    if (!shot)
        return false;
    gboolean ok = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return ok;
}

} // namespace ui
