#include "platform/ui/host_headless.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/shadow.h"
#include "platform/ui/text_util.h"

namespace ui {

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
    std::erase_if(timers_, [hwnd](const auto &t) { return t.first.first == hwnd; });
}

void HeadlessHost::ShowNative(HWND hwnd, bool show) {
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
    timers_[{hwnd, id}] = {elapseMs, now_ + elapseMs};
}

void HeadlessHost::KillTimer(HWND hwnd, UINT id) {
    timers_.erase({hwnd, id});
}

void HeadlessHost::AdvanceClock(UINT ms) {
    unsigned long long until = now_ + ms;
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= until &&
                (next == timers_.end() || it->second.due < next->second.due))
                next = it;
        if (next == timers_.end())
            break;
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
        if (idle_ && idle_())
            continue;
        if (done())
            break;
        WaitForMessage();
    }
}

// ===========================================================================
// Input
// ===========================================================================

bool HeadlessHost::Accepts(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return IsWindow(hwnd) && it != windows_.end() && it->second.enabled && it->second.visible;
}

LRESULT HeadlessHost::HitTest(HWND hwnd, Point client) {
    Point screen = ClientToScreen(hwnd, client);
    return DeliverMessage(hwnd, WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y));
}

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
    DeliverMessage(hwnd, WM_RBUTTONDOWN, keys | MK_RBUTTON, MakeLParam(client.x, client.y));
    DeliverMessage(hwnd, WM_RBUTTONUP, keys, MakeLParam(client.x, client.y));
    return true;
}

bool HeadlessHost::Wheel(HWND hwnd, Point client, int delta, UINT keys) {
    if (!MouseMove(hwnd, client, keys))
        return false;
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
    for (char32_t cp : Utf8ToU32(utf8))
        DeliverMessage(hwnd, WM_UNICHAR, cp, 0);
    return true;
}

bool HeadlessHost::TypeKey(HWND hwnd, UINT vk, std::string_view text) {
    if (!text.empty() && Accepts(hwnd) && WindowTakesText(hwnd))
        return TypeText(hwnd, text);
    return KeyPress(hwnd, vk);
}

bool HeadlessHost::Compose(HWND hwnd, std::string_view text, int caret) {
    if (!Accepts(hwnd))
        return false;
    std::string owned(text);
    DeliverMessage(hwnd, WM_IME_COMPOSITION, static_cast<WPARAM>(caret),
                   reinterpret_cast<LPARAM>(owned.c_str()));
    return true;
}

bool HeadlessHost::RenderToPng(HWND hwnd, const std::string &path, bool withShadow) {
    Rect client = GetClientRect(hwnd);
    auto it = windows_.find(hwnd);
    bool shadow = withShadow && it != windows_.end() && it->second.shadow;
    const ShadowParams &params = it != windows_.end() ? it->second.shadowParams : ShadowParams{};
    int margin = withShadow ? ShadowMargin(params) : 0;
    Rect picture{0, 0, client.Width() + 2 * margin, client.Height() + 2 * margin};
    return ui::RenderToPng(picture.Width(), picture.Height(), path, [&](Canvas &canvas) {
        canvas.FillRect(picture, 0xFFFFFFFF);
        canvas.Translate({margin, margin});
        if (shadow)
            PaintShadow(canvas, client, params);
        canvas.FillRect(client, 0xFFFFFFFF);
        DeliverMessage(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(&canvas), 0);
    });
}

// ===========================================================================
// Observations
// ===========================================================================

int HeadlessHost::DragStarts(HWND hwnd) const {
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
