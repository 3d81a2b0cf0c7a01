/*
 * Provides windows, messages and a message loop in the style of the Win32 calls, on top of an
 * installed Host that does the native work. A registry maps each handle to its CWindowWnd and its
 * state, and belongs to the user-interface thread; the message queue has a lock, so workers can
 * post and send. DeliverMessage passes a message to the window's HandleMessage, either directly or
 * when ProcessOneMessage takes it from the queue, and the base HandleMessage falls back to
 * DefWindowProc. InstallHost has to run first, on the thread that will own the windows, because
 * GetHost dereferences the host unchecked.
 */
#include "platform/ui/window.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace ui {

// ===========================================================================
// Host installation
// ===========================================================================

namespace {

std::unique_ptr<Host> gHost;
std::thread::id gUiThread;

} // namespace

void InstallHost(std::unique_ptr<Host> host) {
    gHost = std::move(host);
    // Whichever thread installs the host becomes the user-interface thread. RemoveHost leaves this
    // value, so IsUiThread still answers afterwards.
    gUiThread = std::this_thread::get_id();
}

Host &GetHost() {
    return *gHost;
}
bool HasHost() {
    return gHost != nullptr;
}
void RemoveHost() {
    gHost.reset();
}
bool WindowTakesText(HWND hwnd) {
    return (DeliverMessage(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) != 0;
}
bool IsUiThread() {
    return std::this_thread::get_id() == gUiThread;
}

// ===========================================================================
// Window registry (user-interface thread only)
// ===========================================================================

namespace {

struct WindowRecord {
    CWindowWnd *object = nullptr;
    HWND parent = 0;
    Rect rect;
    std::uint32_t style = 0;
    bool visible = false;
    bool enabled = true;
    // Makes Find treat the window as gone while DestroyWindow finishes.
    bool destroying = false;
    WindowState state = WindowState::Normal;
    // Where a maximized window goes back to, and the state a minimized one
    // returns to.
    Rect restored;
    WindowState beforeMinimize = WindowState::Normal;
    std::string title;
};

struct Registry {
    std::map<HWND, WindowRecord> windows;
    // Kept outside WindowRecord because ShowModal reads the result after the record has been
    // erased.
    std::map<HWND, UINT> closeResults; // wParam of the last WM_CLOSE each window handled
    // Handles count upwards and are not given out again, so a message still queued for a destroyed
    // window finds no other window in its place.
    HWND nextHandle = 0x100;
};

Registry &R() {
    static Registry r;
    return r;
}

// The pointer survives other windows being added or removed, since std::map does not move its
// elements, but it dies with the erase in DestroyWindow.
WindowRecord *Find(HWND hwnd) {
    auto it = R().windows.find(hwnd);
    return it == R().windows.end() || it->second.destroying ? nullptr : &it->second;
}

WPARAM SizeKind(WindowState state) {
    return state == WindowState::Maximized   ? SIZE_MAXIMIZED
           : state == WindowState::Minimized ? SIZE_MINIMIZED
                                             : SIZE_RESTORED;
}

} // namespace

// ===========================================================================
// Message queue
// ===========================================================================

namespace {

// Shared by the waiting worker and the queued message, so it lives until the later of the two lets
// go of it.
struct SentReply {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    LRESULT result = 0;
};

struct QueuedMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<SentReply> reply; // set for messages sent from a worker
};

// The lock guards both queues and the quit fields.
struct Queue {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<QueuedMessage> sent;
    std::deque<QueuedMessage> posted;
    bool quit = false;
    int quitCode = 0;
};

Queue &Q() {
    static Queue q;
    return q;
}

// There are two ways to wait: WaitForMessage sleeps on the condition variable, while a host in its
// own loop needs Wake.
void WakeHost() {
    Q().arrived.notify_all();
    if (HasHost())
        GetHost().Wake();
}

void Enqueue(QueuedMessage m, bool isSent) {
    {
        std::lock_guard<std::mutex> guard(Q().lock);
        (isSent ? Q().sent : Q().posted).push_back(std::move(m));
    }
    // Called after the lock is released, so the woken thread can take it at once and the host's
    // Wake does not run under it.
    WakeHost();
}

void Reply(const std::shared_ptr<SentReply> &reply, LRESULT result) {
    std::lock_guard<std::mutex> guard(reply->lock);
    reply->result = result;
    reply->finished = true;
    reply->done.notify_all();
}

} // namespace

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == 0)
        return false;
    // Whether the window exists is not checked here; if it is gone on delivery, the message is
    // dropped.
    Enqueue({hwnd, msg, wParam, lParam, nullptr}, false);
    return true;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Called on the user-interface thread, queueing would wait for a reply that only this same
    // thread can give.
    if (IsUiThread())
        return DeliverMessage(hwnd, msg, wParam, lParam);
    auto reply = std::make_shared<SentReply>();
    Enqueue({hwnd, msg, wParam, lParam, reply}, true);
    std::unique_lock<std::mutex> guard(reply->lock);
    // The predicate covers a reply that arrives before the wait begins. The worker blocks until
    // the user-interface thread processes the message, so that thread must not be waiting for the
    // worker. A window that is already gone still gets a reply, with result 0.
    reply->done.wait(guard, [&] { return reply->finished; });
    return reply->result;
}

void PostQuitMessage(int code) {
    {
        std::lock_guard<std::mutex> guard(Q().lock);
        Q().quit = true;
        Q().quitCode = code;
    }
    WakeHost();
}

bool ProcessOneMessage() {
    QueuedMessage m;
    {
        std::lock_guard<std::mutex> guard(Q().lock);
        // Sent messages go first, because a worker is blocked on each of them.
        auto &from = !Q().sent.empty() ? Q().sent : Q().posted;
        if (from.empty())
            return false;
        m = std::move(from.front());
        from.pop_front();
    }
    // Delivered with the lock released: a handler may post messages itself, and the mutex cannot
    // be locked twice by one thread.
    LRESULT result = DeliverMessage(m.hwnd, m.msg, m.wParam, m.lParam);
    if (m.reply)
        Reply(m.reply, result);
    return true;
}

bool HasPendingMessages() {
    std::lock_guard<std::mutex> guard(Q().lock);
    return !Q().sent.empty() || !Q().posted.empty();
}

void WaitForMessage() {
    std::unique_lock<std::mutex> guard(Q().lock);
    // Quit is a flag and not a queued message, so it has to be tested here as well to end the
    // wait.
    Q().arrived.wait(guard, [] { return !Q().sent.empty() || !Q().posted.empty() || Q().quit; });
}

int RunMessageLoop() {
    GetHost().RunUntil([] {
        std::lock_guard<std::mutex> guard(Q().lock);
        return Q().quit;
    });
    std::lock_guard<std::mutex> guard(Q().lock);
    // Cleared so that a later loop does not end at once.
    Q().quit = false;
    return Q().quitCode;
}

LRESULT DeliverMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRecord *rec = Find(hwnd);
    if (!rec)
        return 0;
    // Stored before the handler runs, because the handler may destroy the window. If WM_CLOSE
    // comes more than once, the last result stays.
    if (msg == WM_CLOSE)
        R().closeResults[hwnd] = static_cast<UINT>(wParam);
    return rec->object->HandleMessage(msg, wParam, lParam);
}

// ===========================================================================
// Default window procedure: one small function per message it knows
// ===========================================================================

namespace {

LRESULT DefClose(HWND hwnd, WPARAM, LPARAM) {
    DestroyWindow(hwnd);
    return 0;
}

// Places the window and tells it its size even when only its state
// changed: the layout and the window buttons follow the state.
void Place(HWND hwnd, WindowRecord &rec, const Rect &rect) {
    GetHost().MoveNative(hwnd, rect);
    // The record is updated before WM_SIZE, so a handler that asks for the client rectangle gets
    // the new one.
    rec.rect = rect;
    rec.object->HandleMessage(WM_SIZE, SizeKind(rec.state),
                              MakeLParam(rect.Width(), rect.Height()));
}

// A skinned window has no frame a window manager could maximize, and there
// may be no window manager at all: the window fills the work area itself and
// keeps the rectangle it goes back to.
void Maximize(HWND hwnd, WindowRecord &rec) {
    if (rec.state == WindowState::Maximized)
        return;
    if (rec.state == WindowState::Normal)
        rec.restored = rec.rect;
    // Must precede Place, which derives the kind of WM_SIZE from the state.
    rec.state = WindowState::Maximized;
    GetHost().SetNativeState(hwnd, WindowState::Maximized);
    Place(hwnd, rec, GetHost().WorkArea());
}

void Minimize(HWND hwnd, WindowRecord &rec) {
    // A second minimize would otherwise store Minimized in beforeMinimize, and Restore could no
    // longer bring the window back.
    if (rec.state == WindowState::Minimized)
        return;
    rec.beforeMinimize = rec.state;
    rec.state = WindowState::Minimized;
    GetHost().SetNativeState(hwnd, WindowState::Minimized);
}

// From minimized back to what the window was; from maximized to the
// rectangle it had before.
void Restore(HWND hwnd, WindowRecord &rec) {
    // Each call goes back one step: a window minimized while maximized first becomes maximized
    // again, and only the next call returns it to its old rectangle.
    if (rec.state == WindowState::Minimized) {
        rec.state = rec.beforeMinimize;
        GetHost().SetNativeState(hwnd, rec.state);
        return;
    }
    if (rec.state != WindowState::Maximized)
        return;
    rec.state = WindowState::Normal;
    GetHost().SetNativeState(hwnd, WindowState::Normal);
    Place(hwnd, rec, rec.restored);
}

LRESULT DefSysCommand(HWND hwnd, WPARAM cmd, LPARAM) {
    WindowRecord *rec = Find(hwnd);
    if (!rec)
        return 0;
    // Posted, so the window is not destroyed while the handler that issued the command is still
    // running.
    if (cmd == SC_CLOSE)
        PostMessage(hwnd, WM_CLOSE, 0, 0);
    else if (cmd == SC_MAXIMIZE)
        Maximize(hwnd, *rec);
    else if (cmd == SC_MINIMIZE)
        Minimize(hwnd, *rec);
    else if (cmd == SC_RESTORE)
        Restore(hwnd, *rec);
    return 0;
}

LRESULT DefHitTest(HWND, WPARAM, LPARAM) {
    return HTCLIENT;
}

struct DefEntry {
    UINT msg;
    LRESULT (*handle)(HWND, WPARAM, LPARAM);
};

// A message without an entry here gets 0 from DefWindowProc.
constexpr DefEntry kDefaults[] = {
    {WM_CLOSE, DefClose},
    {WM_SYSCOMMAND, DefSysCommand},
    {WM_NCHITTEST, DefHitTest},
};

} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    for (const DefEntry &e : kDefaults)
        if (e.msg == msg)
            return e.handle(hwnd, wParam, lParam);
    return 0;
}

// ===========================================================================
// Window state
// ===========================================================================

bool IsWindow(HWND hwnd) {
    return Find(hwnd) != nullptr;
}

bool DestroyWindow(HWND hwnd) {
    WindowRecord *rec = Find(hwnd);
    if (!rec)
        return false;
    // Owned windows go first, as native owned windows do.
    std::vector<HWND> owned;
    // The handles are collected first because each nested DestroyWindow erases from the map being
    // walked.
    for (auto &[h, r] : R().windows)
        if (r.parent == hwnd && !r.destroying)
            owned.push_back(h);
    for (HWND h : owned)
        DestroyWindow(h);
    // Copied out because rec is gone after the erase, while the object is still needed for its
    // last call.
    CWindowWnd *object = rec->object;
    // Sent while the window can still be found, so the handler can use its handle.
    object->HandleMessage(WM_DESTROY, 0, 0);
    // From here on, anything the host reports for this handle finds no window.
    rec->destroying = true;
    GetHost().DestroyNative(hwnd);
    R().windows.erase(hwnd);
    // Cleared before OnFinalMessage, so an object that deletes itself there does not destroy the
    // window again from its destructor. The object is not touched after that call.
    object->hwnd_ = 0;
    object->OnFinalMessage(hwnd);
    return true;
}

HWND GetParent(HWND hwnd) {
    WindowRecord *rec = Find(hwnd);
    return rec ? rec->parent : 0;
}

bool EnableWindow(HWND hwnd, bool enable) {
    WindowRecord *rec = Find(hwnd);
    if (!rec)
        return false;
    // Read before the change: the result tells whether the window was disabled before, not whether
    // the call worked.
    bool wasDisabled = !rec->enabled;
    rec->enabled = enable;
    GetHost().EnableNative(hwnd, enable);
    rec->object->HandleMessage(WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    WindowRecord *rec = Find(hwnd);
    return rec && rec->enabled;
}

bool IsWindowVisible(HWND hwnd) {
    WindowRecord *rec = Find(hwnd);
    return rec && rec->visible;
}

bool IsZoomed(HWND hwnd) {
    WindowRecord *rec = Find(hwnd);
    return rec && rec->state == WindowState::Maximized;
}

bool IsIconic(HWND hwnd) {
    WindowRecord *rec = Find(hwnd);
    return rec && rec->state == WindowState::Minimized;
}

Rect GetWindowRect(HWND hwnd) {
    WindowRecord *rec = Find(hwnd);
    return rec ? rec->rect : Rect{};
}

Rect GetClientRect(HWND hwnd) {
    Rect r = GetWindowRect(hwnd);
    // There is no separate frame, so the client area is the whole window moved to the origin.
    return {0, 0, r.Width(), r.Height()};
}

Point ScreenToClient(HWND hwnd, Point p) {
    Rect r = GetWindowRect(hwnd);
    // For a window at 200, 100 the screen point 250, 130 becomes 50, 30.
    return {p.x - r.left, p.y - r.top};
}

Point ClientToScreen(HWND hwnd, Point p) {
    Rect r = GetWindowRect(hwnd);
    return {p.x + r.left, p.y + r.top};
}

bool MoveWindow(HWND hwnd, const Rect &rect) {
    WindowRecord *rec = Find(hwnd);
    if (!rec)
        return false;
    GetHost().MoveNative(hwnd, rect);
    // The record is updated here without waiting for the host. If the host then reports the same
    // rectangle, the size no longer differs and no second WM_SIZE is sent.
    OnNativeMoved(hwnd, rect);
    return true;
}

void OnNativeMoved(HWND hwnd, const Rect &rect) {
    WindowRecord *rec = Find(hwnd);
    if (!rec)
        return;
    bool resized = rec->rect.Width() != rect.Width() || rec->rect.Height() != rect.Height();
    rec->rect = rect;
    if (resized)
        rec->object->HandleMessage(WM_SIZE, SizeKind(rec->state),
                                   MakeLParam(rect.Width(), rect.Height()));
}

// The window manager iconified or brought back the window. Maximizing is
// the window's own (Maximize): a window brought back returns to the state
// it had before.
void OnNativeStateChanged(HWND hwnd, WindowState state) {
    WindowRecord *rec = Find(hwnd);
    if (!rec)
        return;
    // Minimize and Restore set the state before they call the host, so a report of their own
    // change matches the record and passes both tests without effect.
    if (state == WindowState::Minimized && rec->state != WindowState::Minimized) {
        rec->beforeMinimize = rec->state;
        rec->state = WindowState::Minimized;
    } else if (state != WindowState::Minimized && rec->state == WindowState::Minimized) {
        rec->state = rec->beforeMinimize;
    }
}

std::uint32_t GetWindowStyle(HWND hwnd) {
    WindowRecord *rec = Find(hwnd);
    return rec ? rec->style : 0;
}

void SetWindowStyle(HWND hwnd, std::uint32_t style) {
    // Only recorded; the host is not told.
    if (WindowRecord *rec = Find(hwnd))
        rec->style = style;
}

bool SetTimer(HWND hwnd, UINT id, UINT elapseMs) {
    if (!IsWindow(hwnd))
        return false;
    GetHost().SetTimer(hwnd, id, elapseMs);
    return true;
}

bool KillTimer(HWND hwnd, UINT id) {
    // Tests for the host and not for the window, so a timer can also be stopped after its window
    // is gone.
    if (!HasHost())
        return false;
    GetHost().KillTimer(hwnd, id);
    return true;
}

void InvalidateWindow(HWND hwnd) {
    if (IsWindow(hwnd))
        GetHost().InvalidateNative(hwnd);
}

CWindowWnd *GetWindowObject(HWND hwnd) {
    WindowRecord *rec = Find(hwnd);
    return rec ? rec->object : nullptr;
}

std::vector<HWND> ListWindows() {
    std::vector<HWND> out;
    // Returns a copy in handle order, which is creation order, so a caller may destroy windows
    // while going through it.
    for (const auto &[hwnd, rec] : R().windows)
        if (!rec.destroying)
            out.push_back(hwnd);
    return out;
}

std::string GetWindowTitle(HWND hwnd) {
    WindowRecord *rec = Find(hwnd);
    return rec ? rec->title : std::string();
}

void SetWindowTitle(HWND hwnd, std::string_view title) {
    WindowRecord *rec = Find(hwnd);
    if (!rec)
        return;
    rec->title = title;
    GetHost().SetNativeTitle(hwnd, rec->title);
}

// ===========================================================================
// CWindowWnd
// ===========================================================================

CWindowWnd::~CWindowWnd() {
    // Limited to the user-interface thread because the registry has no lock. Virtual calls made
    // from here reach only CWindowWnd's own versions, so a derived class that needs WM_DESTROY
    // must destroy the window earlier.
    if (hwnd_ && IsUiThread())
        DestroyWindow(hwnd_);
}

HWND CWindowWnd::Create(HWND parent, std::string_view name, std::uint32_t style, std::uint32_t,
                        int x, int y, int cx, int cy) {
    Registry &r = R();
    HWND hwnd = r.nextHandle++;
    WindowRecord rec;
    rec.object = this;
    rec.parent = parent;
    rec.rect = {x, y, x + cx, y + cy};
    rec.style = style;
    rec.title = name;
    // The record and hwnd_ are in place before the host call and WM_CREATE, so anything either of
    // them triggers can already find the window.
    r.windows[hwnd] = rec;
    hwnd_ = hwnd;
    GetHost().CreateNative(hwnd, parent, rec.rect);
    if (!name.empty())
        GetHost().SetNativeTitle(hwnd, std::string(name));
    HandleMessage(WM_CREATE, 0, 0);
    // hwnd_ is 0 if the WM_CREATE handler destroyed the window; then no size is sent and Create
    // returns 0. A window created with an empty size gets no WM_SIZE either.
    if (hwnd_ && cx > 0 && cy > 0)
        HandleMessage(WM_SIZE, 0, MakeLParam(cx, cy));
    return hwnd_;
}

void CWindowWnd::ShowWindow(bool show) {
    WindowRecord *rec = Find(hwnd_);
    if (!rec || rec->visible == show)
        return;
    rec->visible = show;
    GetHost().ShowNative(hwnd_, show);
    HandleMessage(WM_SHOWWINDOW, show ? 1 : 0, 0);
}

UINT CWindowWnd::ShowModal() {
    // A local copy, because the object may be gone when the loop ends; nothing after RunUntil uses
    // a member.
    HWND hwnd = hwnd_;
    if (!IsWindow(hwnd))
        return kNoResult;
    HWND parent = GetParent(hwnd);
    // A parent that was already disabled, for instance by another modal window, is left that way
    // at the end.
    bool parentWasEnabled = parent && IsWindowEnabled(parent);
    if (parentWasEnabled)
        EnableWindow(parent, false);
    ShowWindow(true);
    GetHost().RunUntil([hwnd] { return !IsWindow(hwnd); });
    // The parent may itself have been destroyed while the loop ran.
    if (parentWasEnabled && IsWindow(parent))
        EnableWindow(parent, true);
    // Stays kNoResult if the window was destroyed without a WM_CLOSE being delivered. A result
    // that was found is erased, so the map does not grow with each dialog.
    UINT result = kNoResult;
    if (auto it = R().closeResults.find(hwnd); it != R().closeResults.end()) {
        result = it->second;
        R().closeResults.erase(it);
    }
    return result;
}

void CWindowWnd::Close(UINT result) {
    // The result travels as wParam, which DeliverMessage stores for ShowModal. Since the message
    // is posted, the calling handler finishes before the window goes.
    PostMessage(WM_CLOSE, result, 0);
}

void CWindowWnd::CenterWindow() {
    Rect me = GetWindowRect(hwnd_);
    HWND parent = GetParent(hwnd_);
    Rect around = parent ? GetWindowRect(parent) : GetHost().WorkArea();
    // A 400 by 300 window over an 800 by 600 parent at 100, 100 lands at 300, 250. One larger than
    // the parent sticks out equally on both sides.
    int x = around.left + (around.Width() - me.Width()) / 2;
    int y = around.top + (around.Height() - me.Height()) / 2;
    MoveWindow(hwnd_, {x, y, x + me.Width(), y + me.Height()});
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    Rect me = GetWindowRect(hwnd_);
    MoveWindow(hwnd_, {me.left, me.top, me.left + cx, me.top + cy});
}

LRESULT CWindowWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Without ui:: the name would find this member function and not the free one.
    return ui::SendMessage(hwnd_, msg, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ui::PostMessage(hwnd_, msg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd_, msg, wParam, lParam);
}

} // namespace ui
