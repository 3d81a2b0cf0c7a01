/*
 * Plays the window system in memory, so that the toolkit runs without a display. Each native
 * window is a record in windows_, which the toolkit's calls fill in and the observation methods
 * read back. Simulated input first checks that the window is enabled and visible, then delivers
 * the window messages a real host would, and returns only when they are handled. Time stands still
 * for timers until AdvanceClock moves it. The clipboard and a drag hold an offer that is rendered
 * only when someone reads it, and hovered_ carries the drag's current window from one call to the
 * next.
 */
#include "platform/ui/host_headless.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/shadow.h"
#include "platform/ui/text_util.h"

namespace ui {

// The reference is taken before ownership passes to InstallHost, so it is valid only as long as
// the installed host lives.
HeadlessHost &HeadlessHost::Install() {
    auto host = std::make_unique<HeadlessHost>();
    HeadlessHost &ref = *host;
    InstallHost(std::move(host));
    return ref;
}

// ===========================================================================
// Native windows
// ===========================================================================

void HeadlessHost::CreateNative(HWND hwnd, HWND, const Rect &rect) {
    windows_[hwnd].rect = rect;
}

void HeadlessHost::DestroyNative(HWND hwnd) {
    windows_.erase(hwnd);
    // Timers are keyed by window and id, so all of the window's timers go with it and AdvanceClock
    // sends no WM_TIMER to a destroyed window.
    std::erase_if(timers_, [hwnd](const auto &t) { return t.first.first == hwnd; });
}

void HeadlessHost::ShowNative(HWND hwnd, bool show) {
    // Indexing makes a default record when the window has none, here and in the setters below.
    // CreateNative writes only the rect, so a value set earlier survives it.
    windows_[hwnd].visible = show;
}
void HeadlessHost::MoveNative(HWND hwnd, const Rect &rect) {
    windows_[hwnd].rect = rect;
}
void HeadlessHost::EnableNative(HWND hwnd, bool enabled) {
    windows_[hwnd].enabled = enabled;
}
void HeadlessHost::SetNativeState(HWND hwnd, WindowState state) {
    windows_[hwnd].state = state;
}
void HeadlessHost::InvalidateNative(HWND) {}
void HeadlessHost::SetNativeCursor(HWND, CursorShape shape) {
    cursor_ = shape;
}

void HeadlessHost::ShowShadow(HWND hwnd, const ShadowParams &params, bool show) {
    windows_[hwnd].shadow = show;
    windows_[hwnd].shadowParams = params;
}

void HeadlessHost::SetNativeRoundCorner(HWND hwnd, Size corner) {
    windows_[hwnd].roundCorner = corner;
}

void HeadlessHost::SetNativeMinSize(HWND hwnd, Size min) {
    windows_[hwnd].minSize = min;
}

// ===========================================================================
// Timers and the loop
// ===========================================================================

void HeadlessHost::SetTimer(HWND hwnd, UINT id, UINT elapseMs) {
    // Setting a timer that already runs replaces its interval and restarts it from the current
    // simulated time.
    timers_[{hwnd, id}] = {elapseMs, now_ + elapseMs};
}

void HeadlessHost::KillTimer(HWND hwnd, UINT id) {
    timers_.erase({hwnd, id});
}

// Fires every timer due within the next ms milliseconds, earliest first and repeatedly. With
// timers of 10 and 25 ms set at time 0, advancing by 30 delivers at 10, 20, 25 and 30. The clock
// stands at each due time during its delivery, so a timer set by a handler counts from that moment
// and can still fire in the same call.
void HeadlessHost::AdvanceClock(UINT ms) {
    unsigned long long until = now_ + ms;
    for (;;) {
        auto next = timers_.end();
        // The search starts afresh after each delivery because a handler may set or kill timers.
        // The strict comparison gives a tie to the first in map order: lower window, then lower
        // id.
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= until &&
                (next == timers_.end() || it->second.due < next->second.due))
                next = it;
        if (next == timers_.end())
            break;
        // The key is copied and the next due time is set before delivery, since the handler may
        // kill this very timer and leave the iterator dangling. A zero interval counts as 1 ms;
        // otherwise the timer would stay due at the same moment and the loop would never end.
        auto [hwnd, id] = next->first;
        now_ = next->second.due;
        next->second.due += std::max<UINT>(1, next->second.interval);
        DeliverMessage(hwnd, WM_TIMER, id, 0);
    }
    now_ = until;
}

void HeadlessHost::RunUntil(const std::function<bool()> &done) {
    while (!done()) {
        if (ProcessOneMessage())
            continue;
        // The idle hook runs only when no message was handled; returning true means it made
        // progress, so messages are tried again before any wait.
        if (idle_ && idle_())
            continue;
        // The idle hook may have met the condition itself, and waiting then could block with
        // nothing left to wake the loop.
        if (done())
            break;
        WaitForMessage();
    }
}

// ===========================================================================
// Input
// ===========================================================================

bool HeadlessHost::Accepts(HWND hwnd) const {
    // The toolkit's window and the host's record must both exist; a disabled or hidden window gets
    // no simulated input.
    auto it = windows_.find(hwnd);
    return IsWindow(hwnd) && it != windows_.end() && it->second.enabled && it->second.visible;
}

LRESULT HeadlessHost::HitTest(HWND hwnd, Point client) {
    // WM_NCHITTEST carries screen coordinates, while the mouse messages below carry client ones.
    Point screen = ClientToScreen(hwnd, client);
    return DeliverMessage(hwnd, WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y));
}

// Resizes as a user dragging the edge would: the top left corner stays and the minimum size holds.
// With a minimum of 200 by 100, asking for 150 by 300 gives 200 by 300. MoveNative alone applies
// no minimum. An empty size means the window takes no input.
Size HeadlessHost::UserResize(HWND hwnd, Size client) {
    auto it = windows_.find(hwnd);
    if (!Accepts(hwnd) || it == windows_.end())
        return {};
    Size min = it->second.minSize;
    Rect r = it->second.rect;
    Rect to{r.left, r.top, r.left + std::max(client.cx, min.cx),
            r.top + std::max(client.cy, min.cy)};
    MoveNative(hwnd, to);
    OnNativeMoved(hwnd, to);
    return {to.Width(), to.Height()};
}

bool HeadlessHost::MouseMove(HWND hwnd, Point client, UINT keys) {
    if (!Accepts(hwnd))
        return false;
    DeliverMessage(hwnd, WM_MOUSEMOVE, keys, MakeLParam(client.x, client.y));
    return true;
}

bool HeadlessHost::Click(HWND hwnd, Point client, UINT keys) {
    if (!MouseMove(hwnd, client, keys))
        return false;
    // A press on the caption belongs to the window system: the window gets no button messages, and
    // the count is what DragStarts reports. The click still counts as delivered.
    if (HitTest(hwnd, client) == HTCAPTION) {
        ++windows_[hwnd].dragStarts; // the window system moves the window
        return true;
    }
    DeliverMessage(hwnd, WM_LBUTTONDOWN, keys | MK_LBUTTON, MakeLParam(client.x, client.y));
    DeliverMessage(hwnd, WM_LBUTTONUP, keys, MakeLParam(client.x, client.y));
    return true;
}

bool HeadlessHost::DoubleClick(HWND hwnd, Point client, UINT keys) {
    if (!Click(hwnd, client, keys))
        return false;
    DeliverMessage(hwnd, WM_LBUTTONDBLCLK, keys | MK_LBUTTON, MakeLParam(client.x, client.y));
    DeliverMessage(hwnd, WM_LBUTTONUP, keys, MakeLParam(client.x, client.y));
    return true;
}

bool HeadlessHost::RightClick(HWND hwnd, Point client, UINT keys) {
    if (!MouseMove(hwnd, client, keys))
        return false;
    // No hit test is made here, so a right click over the caption reaches the window as button
    // messages.
    DeliverMessage(hwnd, WM_RBUTTONDOWN, keys | MK_RBUTTON, MakeLParam(client.x, client.y));
    DeliverMessage(hwnd, WM_RBUTTONUP, keys, MakeLParam(client.x, client.y));
    return true;
}

bool HeadlessHost::Wheel(HWND hwnd, Point client, int delta, UINT keys) {
    if (!MouseMove(hwnd, client, keys))
        return false;
    // The delta travels in the high word and the keys in the low one: 120 is 0x78 and gives
    // 0x00780000. A negative delta is masked to 16 bits, -120 becoming 0xff88, and the receiver
    // reads that word as signed.
    DeliverMessage(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>((delta & 0xffff) << 16) | keys,
                   MakeLParam(client.x, client.y));
    return true;
}

bool HeadlessHost::KeyPress(HWND hwnd, UINT vk, UINT modifiers) {
    if (!Accepts(hwnd))
        return false;
    DeliverMessage(hwnd, WM_KEYDOWN, vk, static_cast<LPARAM>(modifiers));
    DeliverMessage(hwnd, WM_KEYUP, vk, static_cast<LPARAM>(modifiers));
    return true;
}

bool HeadlessHost::TypeText(HWND hwnd, std::string_view utf8) {
    if (!Accepts(hwnd))
        return false;
    // One message per code point, so a character beyond 16 bits arrives whole. Empty text sends
    // nothing and still succeeds.
    for (char32_t cp : Utf8ToU32(utf8))
        DeliverMessage(hwnd, WM_UNICHAR, cp, 0);
    return true;
}

// Sends either the text or the key, never both: a window that takes text gets WM_UNICHAR without
// WM_KEYDOWN, and the key goes out when there is no text or the window takes none.
bool HeadlessHost::TypeKey(HWND hwnd, UINT vk, std::string_view text) {
    if (!text.empty() && Accepts(hwnd) && WindowTakesText(hwnd))
        return TypeText(hwnd, text);
    return KeyPress(hwnd, vk);
}

bool HeadlessHost::Compose(HWND hwnd, std::string_view text, int caret) {
    if (!Accepts(hwnd))
        return false;
    // A string_view need not end in a zero, so the text is copied. The pointer in the message is
    // good only until DeliverMessage returns.
    std::string owned(text);
    DeliverMessage(hwnd, WM_IME_COMPOSITION, static_cast<WPARAM>(caret),
                   reinterpret_cast<LPARAM>(owned.c_str()));
    return true;
}

bool HeadlessHost::RenderToPng(HWND hwnd, const std::string &path, bool withShadow) {
    Rect client = GetClientRect(hwnd);
    auto it = windows_.find(hwnd);
    bool shadow = withShadow && it != windows_.end() && it->second.shadow;
    // One branch is a temporary, so this is a copy kept alive by the reference; a paint handler
    // that changes the record does not affect the picture.
    const ShadowParams &params = it != windows_.end() ? it->second.shadowParams : ShadowParams{};
    // The margin depends on the request, not on whether the shadow is shown, so showing or hiding
    // it leaves the picture's size alone. A margin of 12 around a 100 by 50 client gives 124 by
    // 74, with the client at (12, 12).
    int margin = withShadow ? ShadowMargin(params) : 0;
    Rect picture{0, 0, client.Width() + 2 * margin, client.Height() + 2 * margin};
    return ui::RenderToPng(picture.Width(), picture.Height(), path, [&](Canvas &canvas) {
        canvas.FillRect(picture, 0xFFFFFFFF);
        canvas.Translate({margin, margin});
        if (shadow)
            PaintShadow(canvas, client, params);
        // Covers the part of the shadow that lies under the client area, so it cannot show through
        // where the window paints nothing.
        canvas.FillRect(client, 0xFFFFFFFF);
        DeliverMessage(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(&canvas), 0);
    });
}

// ===========================================================================
// Observations
// ===========================================================================

int HeadlessHost::DragStarts(HWND hwnd) const {
    // The observations look up with find rather than indexing: asking about an unknown window
    // gives a default and adds no record.
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? 0 : it->second.dragStarts;
}

bool HeadlessHost::IsShadowShown(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it != windows_.end() && it->second.shadow;
}

ShadowParams HeadlessHost::ShadowOf(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? ShadowParams{} : it->second.shadowParams;
}

Size HeadlessHost::RoundCornerOf(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? Size{} : it->second.roundCorner;
}

Size HeadlessHost::MinSizeOf(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? Size{} : it->second.minSize;
}

WindowState HeadlessHost::StateOf(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? WindowState::Normal : it->second.state;
}

} // namespace ui

// ===========================================================================
// Clipboard and drag and drop
// ===========================================================================

namespace ui {

namespace {

// The targets are listed before the content moves into the closure. The closure then owns the
// data, so the offer can outlive the caller's copy.
DataOffer OfferOf(HeadlessHost::ForeignData content) {
    DataOffer offer;
    for (const auto &[target, data] : content)
        offer.targets.push_back(target);
    offer.render = [content = std::move(content)](const std::string &target) {
        auto it = content.find(target);
        return it == content.end() ? std::nullopt : std::optional(it->second);
    };
    return offer;
}

bool Offers(const DataOffer &offer, const std::string &target) {
    return std::ranges::find(offer.targets, target) != offer.targets.end();
}

} // namespace

// The new offer is in place before anyone is told, so a handler that reads the clipboard finds the
// new content. The previous owner hears first, even when it replaces its own offer, and the
// watchers after it.
void HeadlessHost::OwnClipboard(HWND owner, DataOffer offer) {
    HWND previous = clipboardOwned_ ? clipboardOwner_ : 0;
    clipboard_ = std::move(offer);
    clipboardOwner_ = owner;
    clipboardOwned_ = true;
    if (previous && IsWindow(previous))
        DeliverMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
    for (HWND w : watchers_)
        if (IsWindow(w))
            DeliverMessage(w, WM_CLIPBOARDUPDATE, 0, 0);
}

void HeadlessHost::ReleaseClipboard(HWND owner) {
    // A window that has already lost the clipboard must not clear its successor's offer.
    if (!ClipboardOwnedBy(owner))
        return;
    clipboard_ = {};
    clipboardOwned_ = false;
    clipboardOwner_ = 0;
    for (HWND w : watchers_)
        if (IsWindow(w))
            DeliverMessage(w, WM_CLIPBOARDUPDATE, 0, 0);
}

std::vector<std::string> HeadlessHost::ClipboardTargets() {
    return clipboard_.targets;
}

std::optional<std::string> HeadlessHost::ReadClipboard(const std::string &target) {
    if (!Offers(clipboard_, target) || !clipboard_.render)
        return std::nullopt;
    return clipboard_.render(target);
}

void HeadlessHost::ForeignOwnClipboard(ForeignData content) {
    OwnClipboard(0, OfferOf(std::move(content)));
    // No window here owns this content, so the next OwnClipboard has no previous owner to notify.
    clipboardOwned_ = false;
}

std::optional<std::string> HeadlessHost::ForeignReadClipboard(const std::string &target) {
    return ReadClipboard(target);
}

void HeadlessHost::AcceptDrops(HWND hwnd, std::vector<std::string> targets) {
    dropTargets_[hwnd] = std::move(targets);
}

void HeadlessHost::StartDrag(HWND source, DataOffer offer, unsigned actions) {
    // Only one drag runs at a time: the earlier source hears WM_DRAGEND with no action before the
    // new drag takes its place.
    if (drag_)
        CancelDrag();
    drag_ = Drag{source, std::move(offer), actions};
    // The drag takes the pointer: the press that started it ends without a release.
    ui::PostMessage(source, WM_CANCELMODE);
}

void HeadlessHost::LeaveHovered() {
    if (hovered_ && IsWindow(hovered_))
        DeliverMessage(hovered_, WM_DRAGLEAVE, 0, 0);
    hovered_ = 0;
}

// Moves the hover to the window, telling the one left behind before the new one is asked. The
// answer is cut to what the source allows: copy and move together, from a source that allows only
// copy, comes out as copy.
unsigned HeadlessHost::HoverOver(const Drag &drag, HWND hwnd, Point client) {
    if (hwnd != hovered_)
        LeaveHovered();
    if (!Accepts(hwnd) || !dropTargets_.contains(hwnd))
        return kDropNone;
    hovered_ = hwnd;
    DragOverInfo info{client, drag.offer.targets, drag.actions, drag.source != 0};
    auto answer = static_cast<unsigned>(
        DeliverMessage(hwnd, WM_DRAGOVER, 0, reinterpret_cast<LPARAM>(&info)));
    answer &= drag.actions;
    return answer;
}

// A drop that brings no WM_DROPDATA (refused, nothing accepted offered, the
// source refused to render) ends the hover with WM_DRAGLEAVE.
unsigned HeadlessHost::DropOn(const Drag &drag, HWND hwnd, Point client) {
    unsigned action = HoverOver(drag, hwnd, client);
    std::optional<std::string> data;
    // The window's order of preference decides, not the source's: a window accepting A then B gets
    // A from a source offering B then A.
    auto target = std::ranges::find_if(dropTargets_[hwnd],
                                       [&](const std::string &t) { return Offers(drag.offer, t); });
    if (action != kDropNone && target != dropTargets_[hwnd].end())
        data = drag.offer.render(*target);
    if (!data) {
        LeaveHovered();
        return kDropNone;
    }
    // WM_DROPDATA itself ends the hover, so the window is forgotten without a WM_DRAGLEAVE.
    hovered_ = 0;
    DropInfo info{client, *target, std::move(*data), action, drag.source != 0};
    return static_cast<unsigned>(
        DeliverMessage(hwnd, WM_DROPDATA, 0, reinterpret_cast<LPARAM>(&info)));
}

void HeadlessHost::EndDrag(unsigned action) {
    // The drag is cleared before its source hears of the end, so a handler that starts another
    // drag at once does not find the old one still running.
    HWND source = drag_ ? drag_->source : 0;
    drag_.reset();
    if (source && IsWindow(source))
        DeliverMessage(source, WM_DRAGEND, action, 0);
}

unsigned HeadlessHost::DragOver(HWND hwnd, Point client) {
    return drag_ ? HoverOver(*drag_, hwnd, client) : kDropNone;
}

unsigned HeadlessHost::Drop(HWND hwnd, Point client) {
    if (!drag_)
        return kDropNone;
    // The target handles its data before the source receives WM_DRAGEND with the action taken.
    unsigned action = DropOn(*drag_, hwnd, client);
    EndDrag(action);
    return action;
}

std::optional<std::string> HeadlessHost::DropOnForeign(const std::string &target, unsigned action) {
    if (!drag_)
        return std::nullopt;
    // The pointer has gone to another program, so the hovered window hears the leave before
    // anything is rendered. A refused action, a target not offered or a failed rendering all end
    // the drag with no action.
    LeaveHovered();
    std::optional<std::string> data;
    if ((drag_->actions & action) && Offers(drag_->offer, target))
        data = drag_->offer.render(target);
    EndDrag(data ? action : kDropNone);
    return data;
}

void HeadlessHost::CancelDrag() {
    LeaveHovered();
    EndDrag(kDropNone);
}

unsigned HeadlessHost::ForeignDragOver(HWND hwnd, Point client, const ForeignData &content,
                                       unsigned actions) {
    // Source 0 marks a drag from another program, which the window sees as not coming from this
    // process. Nothing is stored in drag_; only hovered_ links successive calls.
    return HoverOver(Drag{0, OfferOf(content), actions}, hwnd, client);
}

unsigned HeadlessHost::ForeignDrop(HWND hwnd, Point client, const ForeignData &content,
                                   unsigned actions) {
    // No window here started this drag, so there is no WM_DRAGEND to send.
    return DropOn(Drag{0, OfferOf(content), actions}, hwnd, client);
}

} // namespace ui
