/*
 * Turns window messages into control events, layout, painting and notifications for one window's
 * control tree. MessageHandler finds the handler in kHandlers; mouse handlers choose a target by
 * position or capture, key handlers use focus_, and Deliver drops the event if the target is
 * hidden or disabled. The focus, hover, capture, popup and timer entries are plain pointers, so
 * ReapObjects must clear them while the control still exists. Event handlers and receivers may
 * call back in, which is why state is usually changed before an event goes out and checked again
 * afterwards.
 */
#include "platform/ui/paint_manager.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/ui/notify_types.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// Visits `c` and its descendants depth-first until `visit` returns true.
template <class F> CControlUI *Walk(CControlUI *c, F &&visit) {
    if (!c)
        return nullptr;
    if (visit(c))
        return c;
    // A parent is visited before its children and children in index order, so the first match in
    // that order wins.
    for (std::size_t i = 0; i < c->ChildCount(); ++i)
        if (CControlUI *found = Walk(c->ChildAt(i), visit))
            return found;
    return nullptr;
}

// True when `c` and all its ancestors are visible and enabled.
bool IsLiveTarget(CControlUI *c) {
    // One hidden or disabled ancestor is enough to make the whole branch below it dead to input.
    for (CControlUI *p = c; p; p = p->GetParent())
        if (!p->IsVisible() || !p->IsEnabled())
            return false;
    return c != nullptr;
}

} // namespace

// MessageHandler scans this table from the top and runs the first row whose number matches. A
// message without a row is left to the window. Typed text arrives through WM_UNICHAR, as WM_CHAR
// has no row.
const CPaintManager::HandlerEntry CPaintManager::kHandlers[] = {
    {WM_PAINT, &CPaintManager::OnPaint},
    {WM_SIZE, &CPaintManager::OnSize},
    {WM_MOUSEMOVE, &CPaintManager::OnMouseMove},
    {WM_MOUSELEAVE, &CPaintManager::OnMouseLeave},
    {WM_LBUTTONDOWN, &CPaintManager::OnLButtonDown},
    {WM_LBUTTONUP, &CPaintManager::OnLButtonUp},
    {WM_LBUTTONDBLCLK, &CPaintManager::OnLButtonDblClk},
    {WM_RBUTTONDOWN, &CPaintManager::OnRButtonDown},
    {WM_RBUTTONUP, &CPaintManager::OnRButtonUp},
    {WM_MOUSEWHEEL, &CPaintManager::OnMouseWheel},
    {WM_KEYDOWN, &CPaintManager::OnKeyDown},
    {WM_KEYUP, &CPaintManager::OnKeyUp},
    {WM_UNICHAR, &CPaintManager::OnChar},
    {WM_GETDLGCODE, &CPaintManager::OnGetDlgCode},
    {WM_IME_COMPOSITION, &CPaintManager::OnImeComposition},
    {WM_TIMER, &CPaintManager::OnTimer},
    {WM_KILLFOCUS, &CPaintManager::OnKillWindowFocus},
    {WM_CANCELMODE, &CPaintManager::OnCancelMode},
};

CPaintManager::CPaintManager() {
    // GetFont returns this font for unknown ids until AddFont replaces it with isDefault set.
    defaultFont_.face = "微软雅黑";
}

CPaintManager::~CPaintManager() {
    // Must be set before the tree goes: ReapObjects then returns at once instead of climbing
    // parent links of controls that are being destroyed, and DeferDelete no longer adds to
    // doomed_.
    destroying_ = true;
    for (const Timer &t : timers_)
        ui::KillTimer(hwnd_, t.windowId);
    doomed_.clear();
    root_.reset();
}

void CPaintManager::Init(HWND hwnd) {
    // Timers, repaints and cursor changes all use this handle, so Init has to come before them.
    hwnd_ = hwnd;
}

// ===========================================================================
// The tree
// ===========================================================================

bool CPaintManager::AttachDialog(CControlUI *root) {
    // Cleared directly, so the old tree gets no KillFocus or MouseLeave events. The popup is
    // closed before the reset, so its close callback still runs while the old controls exist.
    focus_ = hover_ = capture_ = nullptr;
    ClosePopup();
    root_.reset(root);
    if (root_)
        root_->SetManager(this, nullptr);
    needLayout_ = true;
    Invalidate();
    return root_ != nullptr;
}

CControlUI *CPaintManager::FindControl(std::string_view name) const {
    // Without this check an empty name would match the first control whose own name is empty.
    if (name.empty())
        return nullptr;
    return Walk(root_.get(), [&](CControlUI *c) { return c->GetName() == name; });
}

// The base class is initialised first, so what() is composed from skinFile and problem before they
// are moved into the members.
SkinLookupError::SkinLookupError(std::string skinFile, std::string control, std::string problem)
    : std::runtime_error(skinFile + ": " + problem), skinFile_(std::move(skinFile)),
      control_(std::move(control)), problem_(std::move(problem)) {}

namespace {

// "ui::CButtonUI" rather than the compiler's mangled "N2ui9CButtonUIE".
std::string ReadableTypeName(const std::type_info &type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so it must be released with free. If it fails,
    // the raw type name is returned instead.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : type.name();
}

} // namespace

SkinLookupError CPaintManager::LookupError(std::string_view name, const CControlUI *found,
                                           const std::type_info &wanted) const {
    // Builds the error for Require to throw. With skinFile_ "main.xml" and no control found for
    // "btnOK", what() reads "main.xml: no control named 'btnOK'"; with an empty skinFile_ it
    // starts with "the window's skin: ".
    std::string file = skinFile_.empty() ? "the window's skin" : skinFile_;
    std::string quoted = "'" + std::string(name) + "'";
    if (!found)
        return SkinLookupError(file, std::string(name), "no control named " + quoted);
    return SkinLookupError(file, std::string(name),
                           "control " + quoted + " is a " + std::string(found->GetClass()) +
                               ", the window needs a " + ReadableTypeName(wanted));
}

CControlUI *CPaintManager::FindControlAt(Point p) const {
    // Inside the popup's rectangle the popup's answer is final, even when it is null, so controls
    // covered by it are never hit through it.
    if (popup_ && popup_->IsVisible() && popup_->GetPos().Contains(p))
        return popup_->FindControlAt(p);
    return root_ ? root_->FindControlAt(p) : nullptr;
}

void CPaintManager::ReapObjects(CControlUI *control) {
    if (destroying_)
        return;
    // Climbs from `c` to the root, so references to descendants of `control` are dropped too. The
    // parent links must still be intact when this runs. A null `c` gives false.
    auto within = [control](CControlUI *c) {
        for (; c; c = c->GetParent())
            if (c == control)
                return true;
        return false;
    };
    if (within(focus_))
        focus_ = nullptr;
    if (within(hover_))
        hover_ = nullptr;
    if (within(capture_))
        capture_ = nullptr;
    if (popup_ && within(popup_)) {
        // The close callback is discarded here without being run, unlike in ClosePopup.
        popup_ = nullptr;
        popupClosed_ = nullptr;
    }
    std::erase_if(timers_, [&](const Timer &t) {
        if (!within(t.control))
            return false;
        // The window's timer is stopped together with its entry, or it would keep firing for an id
        // that no longer has a control.
        ui::KillTimer(hwnd_, t.windowId);
        return true;
    });
}

void CPaintManager::DeferDelete(std::unique_ptr<CControlUI> control) {
    if (!control)
        return;
    // References are dropped now even if destruction waits, so no later event in the same message
    // is routed to this control by focus, hover or capture.
    ReapObjects(control.get());
    // When this is not taken, the unique_ptr parameter destroys the control as the function
    // returns.
    if (handling_ > 0 && !destroying_)
        doomed_.push_back(std::move(control));
}

// ===========================================================================
// Window properties of the skin
// ===========================================================================

void CPaintManager::SetRoundCorner(Size s) {
    roundCorner_ = s;
    // The value is kept in any case; it is passed on only when both a window and a host exist.
    if (hwnd_ && HasHost())
        GetHost().SetNativeRoundCorner(hwnd_, s);
}

void CPaintManager::SetMinInfo(Size s) {
    minInfo_ = s;
    if (hwnd_ && HasHost())
        GetHost().SetNativeMinSize(hwnd_, s);
}

// ===========================================================================
// Fonts and defaults
// ===========================================================================

void CPaintManager::AddFont(int id, const FontSpec &font, bool isDefault) {
    fonts_[id] = font;
    if (isDefault)
        defaultFont_ = font;
}

FontSpec CPaintManager::GetFont(int id) const {
    auto it = fonts_.find(id);
    return it == fonts_.end() ? defaultFont_ : it->second;
}

void CPaintManager::AddDefaultAttributeList(std::string_view controlTag, std::string_view list) {
    defaults_[std::string(controlTag)] = std::string(list);
}

const std::string *CPaintManager::GetDefaultAttributeList(std::string_view controlTag) const {
    // The map compares string_view keys directly, so no temporary string is built. The returned
    // pointer refers to the stored text, which a later AddDefaultAttributeList for the same tag
    // overwrites.
    auto it = defaults_.find(controlTag);
    return it == defaults_.end() ? nullptr : &it->second;
}

// ===========================================================================
// Notifications
// ===========================================================================

void CPaintManager::AddNotifier(INotifyUI *receiver) {
    // Registering twice has no effect, so a receiver hears each notification once.
    if (std::find(notifiers_.begin(), notifiers_.end(), receiver) == notifiers_.end())
        notifiers_.push_back(receiver);
}

void CPaintManager::RemoveNotifier(INotifyUI *receiver) {
    std::erase(notifiers_, receiver);
}

void CPaintManager::SendNotify(CControlUI *sender, std::string_view type, WPARAM wParam,
                               LPARAM lParam) {
    TNotify msg{type, sender, wParam, lParam};
    if (sender)
        sender->RunNotifyHooks(msg);
    // A receiver may remove itself or add another while it handles the message.
    std::vector<INotifyUI *> receivers = notifiers_;
    // The loop runs over the copy, so a receiver added meanwhile hears only later notifications.
    // The lookup in the live list skips one that was removed, which may no longer exist.
    for (INotifyUI *r : receivers)
        if (std::find(notifiers_.begin(), notifiers_.end(), r) != notifiers_.end())
            r->Notify(msg);
}

// ===========================================================================
// Focus, capture
// ===========================================================================

void CPaintManager::SetFocus(CControlUI *control) {
    if (control == focus_)
        return;
    CControlUI *old = focus_;
    // While the old control handles its loss, GetFocus returns null.
    focus_ = nullptr;
    if (old) {
        TEventUI e;
        e.type = UiEvent::KillFocus;
        // For focus events, sender names the other control involved: the one gaining focus here,
        // the one losing it below. Event is called directly because Deliver would overwrite
        // sender, and would also withhold the event from a control that has just been hidden or
        // disabled.
        e.sender = control;
        old->Event(e);
        SendNotify(old, notify::kKillFocus);
    }
    // A control that is null, belongs to another manager or is not live gets no focus; the old one
    // has lost it by then, so nothing is focused.
    if (control && control->GetManager() == this && IsLiveTarget(control)) {
        focus_ = control;
        TEventUI e;
        e.type = UiEvent::SetFocus;
        e.sender = old;
        control->Event(e);
        SendNotify(control, notify::kSetFocus);
    }
}

bool CPaintManager::MoveFocus(bool forward) {
    std::vector<CControlUI *> order;
    // The visitor never returns true, so the walk covers the whole tree and collects the tab
    // order.
    Walk(root_.get(), [&](CControlUI *c) {
        if (c->IsKeyboardEnabled() && IsLiveTarget(c))
            order.push_back(c);
        return false;
    });
    if (order.empty())
        return false;
    auto it = std::find(order.begin(), order.end(), focus_);
    // With three controls, forward from index 2 gives (2 + 1) % 3 = 0 and backward from 0 gives (0
    // + 3 - 1) % 3 = 2. Without a focused control the start is chosen so that forward lands on 0
    // and backward on 2. The size is added before subtracting because the index is unsigned.
    std::size_t at = it == order.end() ? (forward ? order.size() - 1 : 0) : it - order.begin();
    std::size_t next = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
    SetFocus(order[next]);
    return true;
}

void CPaintManager::SetCapture(CControlUI *control) {
    capture_ = control;
}

void CPaintManager::ReleaseCapture() {
    capture_ = nullptr;
}

// ===========================================================================
// Timers
// ===========================================================================

bool CPaintManager::SetTimer(CControlUI *control, UINT id, UINT elapseMs) {
    // Setting a running timer again keeps its window id and only passes on the new interval.
    for (const Timer &t : timers_)
        if (t.control == control && t.localId == id)
            return ui::SetTimer(hwnd_, t.windowId, elapseMs);
    // Ids are local to a control, so each pair gets its own window id: if two controls both use id
    // 1, the first gets 0x1000 and the second 0x1001.
    Timer t{control, id, nextTimerId_++};
    timers_.push_back(t);
    return ui::SetTimer(hwnd_, t.windowId, elapseMs);
}

bool CPaintManager::KillTimer(CControlUI *control, UINT id) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->control == control && it->localId == id) {
            ui::KillTimer(hwnd_, it->windowId);
            timers_.erase(it);
            return true;
        }
    }
    return false;
}

void CPaintManager::KillTimers(CControlUI *control) {
    // Only the control's own timers go; ReapObjects also removes those of its descendants.
    std::erase_if(timers_, [&](const Timer &t) {
        if (t.control != control)
            return false;
        ui::KillTimer(hwnd_, t.windowId);
        return true;
    });
}

// ===========================================================================
// Popup layer
// ===========================================================================

void CPaintManager::OpenPopup(CControlUI *popup, std::function<void()> onClose) {
    // The previous popup's callback runs before the new popup is stored, so it cannot wipe the new
    // state.
    ClosePopup();
    popup_ = popup;
    popupClosed_ = std::move(onClose);
    if (popup_)
        popup_->SetManager(this, nullptr);
    Invalidate();
}

void CPaintManager::ClosePopup() {
    if (!popup_)
        return;
    CControlUI *closing = popup_;
    // The callback is taken out and the members are cleared first, so a callback that calls
    // ClosePopup finds nothing to close, and one that opens another popup keeps it.
    auto closed = std::move(popupClosed_);
    popupClosed_ = nullptr;
    popup_ = nullptr;
    // Focus, hover, capture and timers inside the popup are dropped before the callback, which may
    // destroy the popup. `closing` must not be used after that.
    ReapObjects(closing);
    if (closed)
        closed();
    Invalidate();
}

bool CPaintManager::DismissPopupOnPress(Point pt) {
    if (!popup_ || popup_->GetPos().Contains(pt))
        return false;
    ClosePopup();
    return true;
}

// ===========================================================================
// Layout and painting
// ===========================================================================

void CPaintManager::Invalidate() {
    InvalidateWindow(hwnd_);
}

void CPaintManager::LayoutIfNeeded() {
    if (!needLayout_ || !root_)
        return;
    // Cleared before SetPos, so a NeedUpdate raised during the layout stays pending for the next
    // one.
    needLayout_ = false;
    root_->SetPos({0, 0, clientSize_.cx, clientSize_.cy});
}

void CPaintManager::Paint(Canvas &canvas) {
    LayoutIfNeeded();
    Rect all{0, 0, clientSize_.cx, clientSize_.cy};
    if (root_ && root_->IsVisible())
        root_->DoPaint(canvas, all);
    if (popup_ && popup_->IsVisible())
        popup_->DoPaint(canvas, all);
}

// ===========================================================================
// Messages
// ===========================================================================

bool CPaintManager::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    for (const HandlerEntry &e : kHandlers) {
        if (e.msg != msg)
            continue;
        // Handlers can cause nested messages. The count goes 1, 2 and back to 1 for a nested one,
        // and controls in doomed_ are freed only when it reaches 0, so an outer handler's control
        // outlives its own event.
        ++handling_;
        bool handled = (this->*e.handler)(wParam, lParam, result);
        if (--handling_ == 0)
            doomed_.clear();
        return handled;
    }
    return false;
}

TEventUI CPaintManager::MouseEvent(UiEvent type, WPARAM wParam, LPARAM lParam) const {
    TEventUI e;
    e.type = type;
    // Coordinates are signed 16-bit halves: 0x0014FFFB gives x = -5 and y = 20, as happens when a
    // captured pointer is left of the window.
    e.pt = {LParamX(lParam), LParamY(lParam)};
    e.keyState = static_cast<UINT>(wParam);
    e.wParam = wParam;
    e.lParam = lParam;
    return e;
}

void CPaintManager::Deliver(CControlUI *target, TEventUI e) {
    if (!target || !IsLiveTarget(target))
        return;
    e.sender = target;
    target->Event(e);
}

void CPaintManager::UpdateHover(Point pt, const TEventUI &base) {
    // The hit test reads control positions, so a pending layout has to run first.
    LayoutIfNeeded();
    CControlUI *now = FindControlAt(pt);
    if (now == hover_)
        return;
    CControlUI *old = hover_;
    hover_ = now;
    if (old) {
        TEventUI e = base;
        e.type = UiEvent::MouseLeave;
        Deliver(old, e);
        // The leave event may have moved the hover or taken the old control out of this manager,
        // so both are checked before notifying.
        if (hover_ == now && old->GetManager() == this)
            SendNotify(old, notify::kMouseLeave);
    }
    // If the leave handler removed `now`, ReapObjects has set hover_ to null and the pointer must
    // not be used.
    if (now && hover_ == now) {
        TEventUI e = base;
        e.type = UiEvent::MouseEnter;
        Deliver(now, e);
        if (hover_ == now)
            SendNotify(now, notify::kMouseEnter);
    }
    if (hover_)
        GetHost().SetNativeCursor(hwnd_, hover_->GetCursor(pt));
    else
        GetHost().SetNativeCursor(hwnd_, CursorShape::Arrow);
}

bool CPaintManager::OnPaint(WPARAM wParam, LPARAM, LRESULT &) {
    auto *canvas = reinterpret_cast<Canvas *>(wParam);
    if (canvas)
        Paint(*canvas);
    return true;
}

bool CPaintManager::OnSize(WPARAM, LPARAM lParam, LRESULT &) {
    clientSize_ = {LParamX(lParam), LParamY(lParam)};
    needLayout_ = true;
    Invalidate();
    // Returning false lets the window's own size handling run as well. The layout is only marked,
    // so several size changes before a paint cost one layout.
    return false;
}

bool CPaintManager::OnMouseMove(WPARAM wParam, LPARAM lParam, LRESULT &) {
    keyState_ = static_cast<UINT>(wParam);
    TEventUI e = MouseEvent(UiEvent::MouseMove, wParam, lParam);
    UpdateHover(e.pt, e);
    // A captured control keeps receiving moves when the pointer is over another control or outside
    // the window, though hover is still tracked.
    CControlUI *target = capture_ ? capture_ : hover_;
    // UpdateHover sets the cursor only when the hovered control changes, but a control may want
    // different cursors at different points, and during capture the captured one decides.
    if (target)
        GetHost().SetNativeCursor(hwnd_, target->GetCursor(e.pt));
    Deliver(target, e);
    return true;
}

bool CPaintManager::OnMouseLeave(WPARAM, LPARAM, LRESULT &) {
    // During a capture the hover is left as it is; the next move brings it up to date.
    if (!capture_)
        EndHover();
    return true;
}

void CPaintManager::EndHover() {
    if (!hover_)
        return;
    CControlUI *old = hover_;
    hover_ = nullptr;
    TEventUI e;
    e.type = UiEvent::MouseLeave;
    Deliver(old, e);
    SendNotify(old, notify::kMouseLeave);
}

bool CPaintManager::OnLButtonDown(WPARAM wParam, LPARAM lParam, LRESULT &) {
    keyState_ = static_cast<UINT>(wParam);
    TEventUI e = MouseEvent(UiEvent::ButtonDown, wParam, lParam);
    // The press that dismisses a popup is used up: it changes neither focus nor capture and
    // reaches no control.
    if (DismissPopupOnPress(e.pt))
        return true;
    UpdateHover(e.pt, e);
    CControlUI *target = hover_;
    if (!target)
        return true;
    // Focus goes to the nearest ancestor, or the target itself, that accepts the keyboard. If
    // there is none, SetFocus receives null and clears the focus.
    CControlUI *focusable = target;
    while (focusable && !focusable->IsKeyboardEnabled())
        focusable = focusable->GetParent();
    SetFocus(focusable);
    // Set before delivery, so the control's handler can still release or replace the capture.
    capture_ = target;
    Deliver(target, e);
    return true;
}

bool CPaintManager::OnLButtonUp(WPARAM wParam, LPARAM lParam, LRESULT &) {
    keyState_ = static_cast<UINT>(wParam);
    TEventUI e = MouseEvent(UiEvent::ButtonUp, wParam, lParam);
    // The pressed control gets the release wherever the pointer is, and can tell from the point
    // whether it ended outside. Capture is cleared first so the handler may take it again.
    CControlUI *target = capture_ ? capture_ : FindControlAt(e.pt);
    capture_ = nullptr;
    Deliver(target, e);
    return true;
}

bool CPaintManager::OnLButtonDblClk(WPARAM wParam, LPARAM lParam, LRESULT &) {
    keyState_ = static_cast<UINT>(wParam);
    TEventUI e = MouseEvent(UiEvent::DblClick, wParam, lParam);
    UpdateHover(e.pt, e);
    // Captured as on a normal press, so the release that follows goes to the same control.
    capture_ = hover_;
    Deliver(hover_, e);
    return true;
}

bool CPaintManager::OnRButtonDown(WPARAM wParam, LPARAM lParam, LRESULT &) {
    keyState_ = static_cast<UINT>(wParam);
    TEventUI e = MouseEvent(UiEvent::RButtonDown, wParam, lParam);
    if (DismissPopupOnPress(e.pt))
        return true;
    UpdateHover(e.pt, e);
    // A right press takes neither focus nor capture, so its release goes to whatever lies under
    // the pointer then.
    Deliver(hover_, e);
    return true;
}

bool CPaintManager::OnRButtonUp(WPARAM wParam, LPARAM lParam, LRESULT &) {
    TEventUI e = MouseEvent(UiEvent::RButtonUp, wParam, lParam);
    Deliver(FindControlAt(e.pt), e);
    return true;
}

bool CPaintManager::OnMouseWheel(WPARAM wParam, LPARAM lParam, LRESULT &) {
    TEventUI e = MouseEvent(UiEvent::ScrollWheel, wParam & 0xffff, lParam);
    // The high word is signed: 0xFF880008 gives a delta of -120, one notch, with the low word
    // 0x0008 (MK_CONTROL) as key state. The wheel goes to the control under the pointer,
    // regardless of focus or capture.
    e.wheelDelta = static_cast<std::int16_t>((wParam >> 16) & 0xffff);
    LayoutIfNeeded();
    Deliver(FindControlAt(e.pt), e);
    return true;
}

bool CPaintManager::OnKeyDown(WPARAM wParam, LPARAM lParam, LRESULT &) {
    if (wParam == VK_TAB && !(keyState_ & MK_CONTROL)) {
        MoveFocus(!(lParam & MK_SHIFT));
        return true;
    }
    // The first Escape only closes the popup; neither the focused control nor the window sees it.
    if (wParam == VK_ESCAPE && popup_) {
        ClosePopup();
        return true;
    }
    TEventUI e;
    e.type = UiEvent::KeyDown;
    e.key = static_cast<UINT>(wParam);
    e.keyState = static_cast<UINT>(lParam);
    e.wParam = wParam;
    e.lParam = lParam;
    // Stored before the focus check, so the modifiers stay current even when no control takes the
    // key.
    keyState_ = e.keyState;
    if (!focus_)
        return false;
    Deliver(focus_, e);
    return true;
}

bool CPaintManager::OnKeyUp(WPARAM wParam, LPARAM lParam, LRESULT &) {
    keyState_ = static_cast<UINT>(lParam);
    if (!focus_)
        return false;
    TEventUI e;
    e.type = UiEvent::KeyUp;
    e.key = static_cast<UINT>(wParam);
    e.keyState = keyState_;
    Deliver(focus_, e);
    return true;
}

bool CPaintManager::OnChar(WPARAM wParam, LPARAM, LRESULT &) {
    if (!focus_)
        return false;
    TEventUI e;
    e.type = UiEvent::Char;
    e.key = static_cast<UINT>(wParam);
    // The character message's lParam is not read, so the modifiers are those of the last message
    // that reported them.
    e.keyState = keyState_;
    e.wParam = wParam;
    Deliver(focus_, e);
    return true;
}

bool CPaintManager::OnGetDlgCode(WPARAM, LPARAM, LRESULT &result) {
    result = focus_ && IsLiveTarget(focus_) && focus_->TakesText() ? DLGC_WANTCHARS : 0;
    return true;
}

bool CPaintManager::OnImeComposition(WPARAM wParam, LPARAM lParam, LRESULT &) {
    if (!focus_)
        return false;
    TEventUI e;
    e.type = UiEvent::Preedit;
    e.key = static_cast<UINT>(wParam);
    e.wParam = wParam;
    e.lParam = lParam;
    if (const char *text = reinterpret_cast<const char *>(lParam))
        e.text = text;
    Deliver(focus_, e);
    return true;
}

bool CPaintManager::OnTimer(WPARAM wParam, LPARAM, LRESULT &) {
    for (const Timer &t : timers_) {
        // Translates the window's timer id back to the control's local id. An id not found here
        // returns false, leaving it to the window.
        if (t.windowId != wParam)
            continue;
        TEventUI e;
        e.type = UiEvent::Timer;
        e.key = t.localId;
        e.wParam = t.localId;
        Deliver(t.control, e);
        // Must leave the loop at once: the control may have set or killed timers in its handler,
        // which invalidates `t` and the iteration.
        return true;
    }
    return false;
}

bool CPaintManager::OnKillWindowFocus(WPARAM, LPARAM, LRESULT &) {
    // focus_ is kept, so typing continues in the same control when the window becomes active
    // again.
    capture_ = nullptr;
    ClosePopup();
    return false;
}

// The captured control hears a release outside every control, so whatever
// it holds (a pressed look, a selection being dragged, a scroll bar's thumb)
// ends the way a release elsewhere ends it: without a click.
bool CPaintManager::OnCancelMode(WPARAM, LPARAM, LRESULT &) {
    // Drops only the button bits: left button with Shift, 0x0005, becomes 0x0004.
    keyState_ &= ~static_cast<UINT>(MK_LBUTTON | MK_RBUTTON);
    CControlUI *held = capture_;
    capture_ = nullptr;
    TEventUI e;
    e.type = UiEvent::ButtonUp;
    e.pt = {std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
    e.keyState = keyState_;
    // With nothing captured, `held` is null and Deliver ignores the call.
    Deliver(held, e);
    // Nor does it see the pointer leave: nothing stays drawn as under it
    // (the next move over the window finds the control there again).
    EndHover();
    return true;
}

} // namespace ui
